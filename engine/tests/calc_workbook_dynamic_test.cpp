// Formulas entered as dynamic arrays: a range they give spills (blocked, resized, read back from a saved
// spill area), while a legacy file's plain formula keeps implicit intersection.
#include <gtest/gtest.h>

#include "calc/workbook/calc_commands.h"
#include "calc_workbook_test_support.h"
#include "tovals/error.h"

namespace tovals::calc::testing {
namespace {

std::string cellsOf(const TestBook& book, std::initializer_list<const char*> addresses) {
  std::string out;
  for (const char* a : addresses) out += (out.empty() ? "" : " ") + describe(book.at(a));
  return out;
}

void typed(TestBook& book, std::string_view a1, std::string_view text, bool dynamic = true) {
  const auto [row, column] = rowColumn(a1);
  book.book.setFormula(0, row, column, text, dynamic);
}

const std::vector<std::pair<std::string, Content>> kInputs = {
    {"A1", 1.0}, {"A2", 2.0}, {"A3", 3.0}, {"B1", 10.0}, {"C1", 20.0}, {"B2", 30.0}, {"C2", 40.0}};

TEST(CalcWorkbookDynamic, TypedFormulasSpillTheirRangesAndFileFormulasIntersect) {
  const struct {
    const char* formula;
    bool dynamic;
    const char* at;
    std::initializer_list<const char*> cells;
    const char* values;
  } cases[] = {
      {"=A1:A3", true, "E1", {"E1", "E2", "E3", "E4"}, "1 2 3 blank"},
      {"=A1:A3*2", true, "E1", {"E1", "E2", "E3"}, "2 4 6"},
      {"=B1:C2", true, "E1", {"E1", "F1", "E2", "F2"}, "10 20 30 40"},
      // Functions take whole ranges as before; a single cell is no spill.
      {"=SUM(A1:A3)", true, "E1", {"E1", "E2"}, "6 blank"},
      {"=A2:A2", true, "E1", {"E1", "E2"}, "2 blank"},
      {"=A1:A3", true, "E5", {"E5", "E6", "E7"}, "1 2 3"},
      // The same formulas as a legacy file holds them: narrowed to the formula's row.
      {"=A1:A3", false, "E2", {"E2", "E3"}, "2 blank"},
      {"=A1:A3*2", false, "E3", {"E3", "E4"}, "6 blank"},
      {"=A1:A3", false, "E5", {"E5", "E6"}, "#VALUE! blank"},
  };
  for (const auto& c : cases) {
    TestBook book({{"S", kInputs}});
    typed(book, c.at, c.formula, c.dynamic);
    book.recalculate();
    EXPECT_EQ(cellsOf(book, c.cells), c.values) << c.formula << (c.dynamic ? " typed" : " from a file");
  }
}

// A name, a sheet or a table made after a spill builds the index again: the spill stays its anchor's
// (it showed #SPILL!, its old values left in the cells).
TEST(CalcWorkbookDynamic, ASpillOutlivesTheIndexBuiltAgain) {
  TestBook book({{"S", kInputs}});
  typed(book, "E1", "=A1:A3*2");
  book.recalculate();
  book.book.setName("Rate", -1, "=3");
  book.recalculate();
  EXPECT_EQ(cellsOf(book, {"E1", "E2", "E3"}), "2 4 6");
  book.book.addSheet("s9", "Later");
  book.set("A3", 5);
  book.recalculate();
  EXPECT_EQ(cellsOf(book, {"E1", "E2", "E3"}), "2 4 10");
  // A cell typed into the spill still blocks it.
  book.set("E2", 7);
  book.recalculate();
  EXPECT_EQ(cellsOf(book, {"E1", "E2", "E3"}), "#SPILL! 7 blank");
}

TEST(CalcWorkbookDynamic, ATypedRangeIsBlockedAndResizes) {
  TestBook book({{"S", {{"A1", 1.0}, {"A2", 2.0}, {"A3", 3.0}, {"A4", 4.0}, {"D1", 2.0}, {"F1", "=SUM(C1:C9)"}}}});
  typed(book, "C1", "=A1:INDEX(A1:A9,D1)");
  EXPECT_EQ(book.recalculate(), (std::vector<std::string>{"C1", "C2", "F1"}));
  EXPECT_EQ(cellsOf(book, {"C1", "C2", "C3", "F1"}), "1 2 blank 3");
  // Growing and shrinking: the cells left go blank, and the anchor is news (its area changed).
  book.set("D1", 4);
  EXPECT_EQ(book.recalculate(), (std::vector<std::string>{"C1", "C3", "C4", "F1"}));
  book.set("D1", 1);
  book.recalculate();
  EXPECT_EQ(cellsOf(book, {"C1", "C2", "C3", "C4", "F1"}), "1 blank blank blank 1");
  // A value in the way blocks it; taking it away lets it spill again.
  book.set("D1", 3);
  book.set("C3", 9);
  book.recalculate();
  EXPECT_EQ(cellsOf(book, {"C1", "C2", "C3", "F1"}), "#SPILL! blank 9 #SPILL!");
  book.clear("C3");
  book.recalculate();
  EXPECT_EQ(cellsOf(book, {"C1", "C2", "C3", "F1"}), "1 2 3 6");
}

TEST(CalcWorkbookDynamic, AFormulaKeepsItsKindUntilRetyped) {
  // A file's plain formula at B2, intersected.
  TestBook book({{"S", {{"A1", 1.0}, {"A2", 2.0}, {"A3", 3.0}, {"B2", "=A1:A3"}}}});
  EXPECT_EQ(cellsOf(book, {"B2", "B3"}), "2 blank");
  // The grid writing its text again (its references moved) keeps it a file's formula.
  typed(book, "B2", "=A1:A3");
  book.recalculate();
  EXPECT_EQ(cellsOf(book, {"B2", "B3"}), "2 blank");
  // Rows inserted above move it and keep its kind; typed anew it spills.
  book.book.insertRows(0, 0, 1);
  book.recalculate();
  EXPECT_EQ(cellsOf(book, {"B3", "B4"}), "2 blank");
  typed(book, "B3", "=A2:A4*2");
  book.recalculate();
  EXPECT_EQ(cellsOf(book, {"B3", "B4", "B5"}), "2 4 6");
  // An edit that does not say (rows moved, sorted) keeps the cell's kind, also across inserted rows.
  book.formula("B3", "=A2:A4");
  book.book.insertRows(0, 0, 1);
  book.recalculate();
  EXPECT_EQ(cellsOf(book, {"B4", "B5", "B6"}), "1 2 3");
}

TEST(CalcWorkbookDynamic, SavedSpillAreasAreTheAnchorsNotConstants) {
  // As the save writes them: the anchor names its spill area, the cells hold the values it spilled.
  const std::string snapshot =
      R"j({"sheetOrder":["s0"],"sheets":{"s0":{"id":"s0","name":"S","cellData":{)j"
      R"j("0":{"0":{"v":1},"1":{"f":"=A1:A3*2","v":2,"spillRef":"B1:B4"}},)j"
      R"j("1":{"0":{"v":2},"1":{"v":4},"2":{"f":"=B2+1","v":5}},)j"
      R"j("2":{"0":{"v":3},"1":{"v":6}},"3":{"1":{"v":99}}}}}})j";
  TestBook book(snapshot);
  // A cached value past what the anchor gives now goes; the rest is spilled again.
  EXPECT_EQ(cellsOf(book, {"B1", "B2", "B3", "B4", "C2"}), "2 4 6 blank 5");
  // Retyping the anchor resizes the spill and leaves nothing behind.
  typed(book, "B1", "=A1:A2*2");
  book.recalculate();
  EXPECT_EQ(cellsOf(book, {"B1", "B2", "B3"}), "2 4 blank");
  // The cells are the spill's: typing into one blocks it.
  book.set("B2", 7);
  book.recalculate();
  EXPECT_EQ(cellsOf(book, {"B1", "B2", "C2"}), "#SPILL! 7 8");
}

TEST(CalcWorkbookDynamic, ValuesWrittenBackNameEachSpillArea) {
  // B1's saved area is stale (its formula gives two rows now); C1 spills a computed array; D1 spills nothing.
  const std::string json =
      R"j({"sheetOrder":["a"],"sheets":{"a":{"name":"S","cellData":{"0":{"0":{"v":1},"1":{"f":"=A1:A2*2","v":2,"spillRef":"B1:B5"},)j"
      R"j("2":{"f":"=SEQ(2)"},"3":{"f":"=A1","spillRef":"D1:D2"}},"1":{"0":{"v":2}}}}}})j";
  TestBook book(json);
  rapidjson::Document doc;
  doc.Parse(book.book.writeValues(json).c_str());
  ASSERT_TRUE(doc.IsObject());
  const rapidjson::Value& cells = doc["sheets"]["a"]["cellData"];
  const auto spillRef = [&](const char* row, const char* column) -> std::string {
    const rapidjson::Value& cell = cells[row][column];
    return cell.HasMember("spillRef") ? cell["spillRef"].GetString() : "none";
  };
  EXPECT_EQ(spillRef("0", "1"), "B1:B2");
  EXPECT_EQ(spillRef("0", "2"), "C1:C2");
  EXPECT_EQ(spillRef("0", "3"), "none");
  EXPECT_EQ(cells["1"]["1"]["v"].GetInt(), 4);
}

TEST(CalcWorkbookDynamic, EditsAndAnswersForThePage) {
  TestBook book({{"S", {{"A1", 1.0}, {"A2", 2.0}, {"B9", "x"}}}});
  const std::string answer = workbook::applyEditsJson(book.book, R"j([
      {"op":"formula","sheet":"s0","row":0,"column":1,"f":"=A1:A2*3","dynamic":true},
      {"op":"formula","sheet":"s0","row":0,"column":2,"f":"=A1:A2*3"},
      {"op":"formula","sheet":"s0","row":7,"column":1,"f":"=A1:A2","dynamic":true}])j");
  // The spilling anchor says its area; a blocked one [1,1]; an intersected formula nothing.
  EXPECT_EQ(answer,
            R"j({"changed":[{"sheet":"s0","row":0,"column":1,"v":3,"t":2,"spill":[2,1]},{"sheet":"s0","row":1,"column":1,"v":6,"t":2},)j"
            R"j({"sheet":"s0","row":0,"column":2,"v":3,"t":2},{"sheet":"s0","row":7,"column":1,"v":"#SPILL!","t":1,"spill":[1,1]}],"warnings":[]})j");
  try {
    workbook::applyEditsJson(book.book, R"j([{"op":"formula","sheet":"s0","row":0,"column":0,"f":"=1","dynamic":"yes"}])j");
    ADD_FAILURE() << "a dynamic flag that is no boolean was taken";
  } catch (const EngineError& e) {
    EXPECT_NE(std::string(e.what()).find("edit 0: bad dynamic"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tovals::calc::testing
