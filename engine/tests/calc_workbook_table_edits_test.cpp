// Tables changed after the load: made, resized, renamed, their columns renamed or added, removed.
// Structured references follow at once, and their text follows a rename.
#include <gtest/gtest.h>

#include "calc/workbook/calc_commands.h"
#include "calc/workbook/table_edits.h"
#include "calc_workbook_test_support.h"
#include "tovals/error.h"

namespace tovals::calc::testing {
namespace {

// A1:C4 holds a header and three rows (Item, Units, Price); formulas below and beside it. The real
// function table (SUBTOTAL).
class TableEdits : public ::testing::Test {
 protected:
  TableEdits()
      : book(snapshotJson({{"Data",
                            {{"A1", std::string("Item")}, {"B1", std::string("Units")}, {"C1", std::string("Price")},
                             {"A2", std::string("pens")}, {"B2", 1.0}, {"C2", 10.0},
                             {"A3", std::string("ink")}, {"B3", 2.0}, {"C3", 20.0},
                             {"A4", std::string("paper")}, {"B4", 4.0}, {"C4", 30.0},
                             {"A5", std::string("glue")}, {"B5", 8.0}, {"C5", 40.0},
                             {"F1", "=SUM(Table1[Units])"}, {"F2", "=SUBTOTAL(109,Table1[Price])"},
                             {"F3", "=ROWS(Table1[#All])"}, {"D2", "=[@Units]*[@Price]"}}}})) {}

  Value at(std::string_view a1) const {
    const auto [row, column] = rowColumn(a1);
    return book.value(0, row, column);
  }
  std::string shown(std::string_view a1) const { return describe(at(a1)); }
  std::string text(std::string_view a1) {
    const auto [row, column] = rowColumn(a1);
    for (const workbook::FormulaCell& cell : book.store().cells) {
      if (!cell.removed && cell.sheet == 0 && cell.row == row && cell.column == column) return book.store().formulas[cell.shared].text;
    }
    return "";
  }
  std::string apply(const std::string& edits) { return workbook::applyEditsJson(book, edits); }

  workbook::CalcWorkbook book;
};

TEST_F(TableEdits, MadeThenResizedAndGivenAColumn) {
  // Before the table exists its references are errors.
  EXPECT_EQ(shown("F1"), "#REF!");
  apply(R"([{"op":"setTable","sheet":"s0","name":"Table1","ref":"A1:C4","columns":["Item","Units","Price"]}])");
  EXPECT_EQ((std::vector<std::string>{shown("F1"), shown("F2"), shown("F3")}), (std::vector<std::string>{"7", "60", "4"}));
  EXPECT_EQ(shown("D2"), "#REF!") << "D2 lies outside the table: no row of it";
  // One more row and a column of its own: D2 is in the table now.
  apply(R"([{"op":"setTable","sheet":"s0","was":"Table1","name":"Table1","ref":"A1:D5","columns":["Item","Units","Price","Total"]}])");
  EXPECT_EQ((std::vector<std::string>{shown("F1"), shown("F2"), shown("F3"), shown("D2")}),
            (std::vector<std::string>{"15", "100", "5", "10"}));
  // A value typed into the new row counts at once.
  book.setValue(0, 4, 1, Value::fromNumber(100));
  book.recalculate();
  EXPECT_EQ(shown("F1"), "107");
}

TEST_F(TableEdits, FormulasTypedAfterTheTableReadIt) {
  // A table away from A1, on values typed in the window, then a formula typed under it.
  apply(R"([{"op":"set","sheet":"s0","row":1,"column":7,"v":"Who","t":1},{"op":"set","sheet":"s0","row":1,"column":8,"v":"Hours","t":1},
            {"op":"set","sheet":"s0","row":2,"column":8,"v":3,"t":2},{"op":"set","sheet":"s0","row":3,"column":8,"v":5,"t":2}])");
  apply(R"([{"op":"setTable","sheet":"s0","name":"Staff","ref":"H2:I4","columns":["Who","Hours"],"headerRows":1,"totalsRows":0}])");
  const std::string answer = apply(R"j([{"op":"formula","sheet":"s0","row":1,"column":10,"f":"=SUM(Staff[Hours])"}])j");
  EXPECT_EQ(shown("K2"), "8") << answer;
}

TEST_F(TableEdits, ColumnsInsertedAndDeletedInsideKeepTheOtherNamesOnTheirColumns) {
  apply(R"([{"op":"setTable","sheet":"s0","name":"Table1","ref":"A1:C5","columns":["Item","Units","Price"]}])");
  // A column inserted before Units: the table stretches, the new one is Column1, Units stays on its
  // cells (now C); the formulas beside move one column right.
  apply(R"([{"op":"insertColumns","sheet":"s0","at":1,"count":1}])");
  const workbook::TableRecord& table = book.store().tables.front();
  std::vector<std::string> names;
  for (const workbook::TableColumn& column : table.columns) names.push_back(column.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Item", "Column1", "Units", "Price"}));
  EXPECT_EQ((std::vector<std::string>{shown("G1"), shown("G2")}), (std::vector<std::string>{"15", "100"}));
  // Units deleted: its readers have no column left to read.
  apply(R"([{"op":"deleteColumns","sheet":"s0","at":2,"count":1}])");
  names.clear();
  for (const workbook::TableColumn& column : book.store().tables.front().columns) names.push_back(column.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Item", "Column1", "Price"}));
  EXPECT_EQ((std::vector<std::string>{shown("F1"), shown("F2")}), (std::vector<std::string>{"#REF!", "100"}));
  // Every row of it deleted: the table is gone.
  apply(R"([{"op":"deleteRows","sheet":"s0","at":0,"count":5}])");
  EXPECT_TRUE(book.store().tables.empty());
}

TEST_F(TableEdits, RenamedTableAndColumnsFollowIntoFormulas) {
  apply(R"([{"op":"setTable","sheet":"s0","name":"Table1","ref":"A1:D5","columns":["Item","Units","Price","Total"]}])");
  apply(R"([{"op":"setTable","sheet":"s0","was":"table1","name":"Sales","ref":"A1:D5","columns":["Item","Qty","Price","Total"]}])");
  EXPECT_EQ(text("F1"), "=SUM(Sales[Qty])");
  EXPECT_EQ(text("F2"), "=SUBTOTAL(109,Sales[Price])");
  EXPECT_EQ(text("D2"), "=[@Qty]*[@Price]");
  EXPECT_EQ((std::vector<std::string>{shown("F1"), shown("F2"), shown("D2")}), (std::vector<std::string>{"15", "100", "10"}));
}

TEST_F(TableEdits, RemovedTableLeavesRefErrorsUntilItIsBack) {
  const char* table = R"([{"op":"setTable","sheet":"s0","name":"Table1","ref":"A1:D5","columns":["Item","Units","Price","Total"]}])";
  apply(table);
  apply(R"([{"op":"removeTable","name":"Table1"}])");
  EXPECT_EQ((std::vector<std::string>{shown("F1"), shown("F2"), shown("D2")}), (std::vector<std::string>{"#REF!", "#REF!", "#REF!"}));
  // The text stays as the grid keeps it: the table made again (the removal undone) is read again.
  EXPECT_EQ(text("F1"), "=SUM(Table1[Units])");
  apply(table);
  EXPECT_EQ((std::vector<std::string>{shown("F1"), shown("F2"), shown("D2")}), (std::vector<std::string>{"15", "100", "10"}));
}

TEST_F(TableEdits, BadTableEditsAreRefused) {
  apply(R"([{"op":"setTable","sheet":"s0","name":"Table1","ref":"A1:C4","columns":["Item","Units","Price"]}])");
  const char* refusedBeforeApplying[] = {
      R"([{"op":"setTable","sheet":"s0","name":"T2","ref":"A1:C4","columns":["Item","Units"]}])",
      R"([{"op":"setTable","sheet":"s0","name":"T2","ref":"nowhere","columns":["A"]}])",
      R"([{"op":"setTable","sheet":"s0","name":"T2","ref":"A1:A1","columns":["A"],"totalsRows":1}])",
      R"([{"op":"setTable","sheet":"s0","ref":"A1:A2","columns":["A"]}])",
      R"([{"op":"removeTable"}])",
  };
  for (const char* edits : refusedBeforeApplying) EXPECT_THROW(apply(edits), EngineError) << edits;
  // Refused by the workbook: a name another table has, a table that is not there.
  EXPECT_THROW(apply(R"([{"op":"setTable","sheet":"s0","name":"TABLE1","ref":"H1:H3","columns":["X"]}])"), EngineError);
  EXPECT_THROW(apply(R"([{"op":"removeTable","name":"Nope"}])"), EngineError);
  EXPECT_EQ(shown("F1"), "7");
}

TEST(TableReferenceText, OnlyReferencesToTheTableChange) {
  workbook::TableRecord table;
  table.name = "Sales";
  table.upper = table.upperAltName = "SALES";
  table.row1 = 0, table.column1 = 0, table.row2 = 4, table.column2 = 2;
  const workbook::TableRename rename{&table, "Orders", {{"Q 1", "First [Q]"}, {"Units", "Qty"}}};
  const CellPosition inside{0, 2, 3 - 1};
  const CellPosition outside{0, 9, 9};
  const struct {
    const char* before;
    CellPosition at;
    const char* after;
  } cases[] = {
      {"=SUM(Sales[Units])+sales[[#Totals],[Units]]", outside, "=SUM(Orders[Qty])+Orders[[#Totals],[Qty]]"},
      {"=Sales[[Q 1]:[Units]]", outside, "=Orders[[First '[Q']]:[Qty]]"},
      {"=[@Units]+[@[Q 1]]", inside, "=[@Qty]+[@[First '[Q']]]"},
      {"=[@Units]", outside, "=[@Units]"},  // another table's, or none
      {"=Other[Units]&\"Sales[Units]\"", outside, "=Other[Units]&\"Sales[Units]\""},
      {"=SUM(Sales[#All])", outside, "=SUM(Orders[#All])"},
      {"=SUM(Sales[Units]", outside, "=SUM(Orders[Qty]"},  // an unclosed call still tokenizes
  };
  for (const auto& c : cases) EXPECT_EQ(workbook::renameTableInFormula(c.before, c.at, rename), c.after) << c.before;
}

}  // namespace
}  // namespace tovals::calc::testing
