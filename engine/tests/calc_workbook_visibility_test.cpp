// Rows hidden and shown after the load, by hand or by the sheet's filter: SUBTOTAL and AGGREGATE follow
// at once, whether they read the rows directly, through a name or through a formula that reads them.
#include <gtest/gtest.h>

#include "calc/workbook/calc_commands.h"
#include "calc_workbook_test_support.h"
#include "tovals/error.h"

namespace tovals::calc::testing {
namespace {

// Units 1, 2, 4, 8, 16 in A2:A6 under a header; totals below. The real function table.
class Visibility : public ::testing::Test {
 protected:
  Visibility()
      : book(snapshotJson({{"Data",
                            {{"A1", std::string("Units")}, {"A2", 1.0}, {"A3", 2.0}, {"A4", 4.0}, {"A5", 8.0}, {"A6", 16.0},
                             {"B1", "=SUBTOTAL(109,A2:A6)"}, {"B2", "=SUBTOTAL(9,A2:A6)"}, {"B3", "=AGGREGATE(9,5,A2:A6)"},
                             {"B4", "=SUBTOTAL(109,Units)"}, {"B5", "=B1*10"}, {"B6", "=SUM(A2:A6)"}}}},
                          R"("definedNames":[{"name":"Units","formulaOrRefString":"Data!$A$2:$A$6"}])")) {}

  double at(std::string_view a1) const {
    const auto [row, column] = rowColumn(a1);
    const Value v = book.value(0, row, column);
    EXPECT_TRUE(v.isNumber()) << a1 << ": " << describe(v);
    return v.number;
  }
  // B1..B6 as the page would see them.
  std::vector<double> totals() const { return {at("B1"), at("B2"), at("B3"), at("B4"), at("B5"), at("B6")}; }
  std::string apply(const std::string& edits) { return workbook::applyEditsJson(book, edits); }

  workbook::CalcWorkbook book;
};

TEST_F(Visibility, RowsHiddenAndShownByHand) {
  EXPECT_EQ(totals(), (std::vector<double>{31, 31, 31, 31, 310, 31}));
  // Rows 3 and 5 (A3 = 2, A5 = 8) hidden: the 100s and AGGREGATE's option 5 skip them, SUBTOTAL 9 and SUM
  // count them; a formula reading a total follows.
  const std::string answer = apply(R"([{"op":"setRowsHidden","sheet":"s0","first":2,"last":4,"hidden":[[2,2],[4,4]]}])");
  EXPECT_EQ(totals(), (std::vector<double>{21, 31, 21, 21, 210, 31}));
  EXPECT_EQ(answer.find("\"column\":1,\"v\":31"), std::string::npos) << "unchanged totals are not sent: " << answer;
  // The row of 2 shown again.
  apply(R"([{"op":"setRowsHidden","sheet":"s0","first":2,"last":2}])");
  EXPECT_EQ(totals(), (std::vector<double>{23, 31, 23, 23, 230, 31}));
  // Hiding rows that are hidden already, or rows nothing reads, changes nothing.
  EXPECT_EQ(apply(R"([{"op":"setRowsHidden","sheet":"s0","first":4,"last":4,"hidden":[[4,4]]}])"), R"({"changed":[],"warnings":[]})");
  EXPECT_EQ(apply(R"([{"op":"setRowsHidden","sheet":"s0","first":50,"last":60,"hidden":[[50,60]]}])"), R"({"changed":[],"warnings":[]})");
}

TEST_F(Visibility, OnlyFormulasThatSkipHiddenRowsGoStale) {
  book.setRowsHidden(0, 2, 2, {{2, 2}});
  std::vector<std::string> stale;
  for (const workbook::FormulaCell& cell : book.store().cells) {
    if (!cell.removed && cell.state == workbook::FormulaState::Dirty) stale.push_back(a1Ref(cell.row, cell.column));
  }
  std::sort(stale.begin(), stale.end());
  // The SUM over the same rows is left alone; B5 reads a total that may change, so it waits too.
  EXPECT_EQ(stale, (std::vector<std::string>{"B1", "B2", "B3", "B4", "B5"}));
}

TEST_F(Visibility, RowsUnderTheSheetsFilter) {
  // The filter covers A2:A6 and hides the rows of 2 and 8: SUBTOTAL 9 skips filtered rows too.
  apply(R"([{"op":"setFilter","sheet":"s0","first":1,"last":5},
            {"op":"setRowsHidden","sheet":"s0","first":1,"last":5,"hidden":[[2,2],[4,4]]}])");
  EXPECT_EQ(totals(), (std::vector<double>{21, 21, 21, 21, 210, 31}));
  // The filter removed while the rows stay hidden (as by hand): SUBTOTAL 9 counts them again.
  apply(R"([{"op":"setFilter","sheet":"s0"}])");
  EXPECT_EQ(totals(), (std::vector<double>{21, 31, 21, 21, 210, 31}));
  // The filter back, over fewer rows: only the row of 2 is filtered now.
  apply(R"([{"op":"setFilter","sheet":"s0","first":1,"last":3}])");
  EXPECT_EQ(at("B2"), 29);
  // Rows inserted above move the filter and the hidden rows with them.
  apply(R"([{"op":"insertRows","sheet":"s0","at":0,"count":2}])");
  const Value moved = book.value(0, 3, 1);  // B2 now at B4
  ASSERT_TRUE(moved.isNumber());
  EXPECT_EQ(moved.number, 29);
  apply(R"([{"op":"setRowsHidden","sheet":"s0","first":4,"last":4}])");  // the row of 2, two rows down
  EXPECT_EQ(book.value(0, 3, 1).number, 31);
}

TEST_F(Visibility, BadVisibilityEditsChangeNothing) {
  const char* bad[] = {
      R"([{"op":"setRowsHidden","sheet":"s0","first":3,"last":2}])",
      R"([{"op":"setRowsHidden","sheet":"s0","first":2,"last":4,"hidden":[[1,2]]}])",
      R"([{"op":"setRowsHidden","sheet":"s0","first":2,"last":4,"hidden":[[3]]}])",
      R"([{"op":"setRowsHidden","sheet":"s0","first":2,"last":4,"hidden":{"2":1}}])",
      R"([{"op":"setRowsHidden","sheet":"s0","first":2,"last":4,"hidden":[[2,2]]},{"op":"setFilter","sheet":"s0","first":1}])",
      R"([{"op":"setFilter","sheet":"nope","first":1,"last":5}])",
  };
  for (const char* edits : bad) EXPECT_THROW(apply(edits), EngineError) << edits;
  EXPECT_EQ(totals(), (std::vector<double>{31, 31, 31, 31, 310, 31}));
}

}  // namespace
}  // namespace tovals::calc::testing
