// Edits through the service: rows and columns inserted and deleted (references move, ranges stretch and
// shrink, #REF! for deleted cells), sheets added, renamed and removed, names changed, and the values
// written back into the snapshot text.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "calc/workbook/calc_commands.h"
#include "calc/workbook/reference_shift.h"
#include "calc/workbook/snapshot_values.h"
#include "calc_workbook_test_support.h"
#include "tovals/error.h"

namespace tovals::calc::testing {
namespace {

using workbook::Shift;

class Names : public SheetNames {
 public:
  std::optional<int> sheetIndex(std::string_view name) const override {
    if (name == "Sheet1") return 0;
    if (name == "Other" || name == "My Sheet") return 1;
    return std::nullopt;
  }
  int sheetCount() const override { return 2; }
};

TEST(CalcWorkbookEdits, ReferencesMoveWithInsertedAndDeletedCells) {
  const Names names;
  const struct {
    const char* formula;
    Shift shift;
    const char* moved;
  } cases[] = {
      // Rows inserted before row 3 (0-based 2), on the formula's own sheet.
      {"=A1+A3+$B$5", {0, true, 2, 2}, "=A1+A5+$B$7"},
      {"=SUM(A1:A10)", {0, true, 2, 2}, "=SUM(A1:A12)"},
      {"=SUM(A3:A10)", {0, true, 2, 2}, "=SUM(A5:A12)"},
      {"=SUM(A:A)+SUM(2:4)", {0, true, 2, 1}, "=SUM(A:A)+SUM(2:5)"},
      {"=Other!A5+A5", {0, true, 2, 1}, "=Other!A5+A6"},
      {"=Other!A5+'My Sheet'!A5", {1, true, 2, 1}, "=Other!A6+'My Sheet'!A6"},
      {"=\"A5\"&A5", {0, true, 0, 1}, "=\"A5\"&A6"},
      {"=LOG10(A5)+Table1[Q1]", {0, true, 0, 1}, "=LOG10(A6)+Table1[Q1]"},
      {"=A1048576", {0, true, 0, 1}, "=#REF!"},
      // Rows 3 to 4 deleted.
      {"=A1+A3", {0, true, 2, -2}, "=A1+#REF!"},
      {"=A6*2", {0, true, 2, -2}, "=A4*2"},
      {"=SUM(A1:A10)", {0, true, 2, -2}, "=SUM(A1:A8)"},
      {"=SUM(A3:A10)", {0, true, 2, -2}, "=SUM(A3:A8)"},
      {"=SUM(A1:A4)", {0, true, 2, -2}, "=SUM(A1:A2)"},
      {"=SUM(A3:B4)", {0, true, 2, -2}, "=SUM(#REF!)"},
      // Columns.
      {"=B1+D1+SUM(C:E)", {0, false, 2, 1}, "=B1+E1+SUM(D:F)"},
      {"=B1+D1+SUM(1:1)", {0, false, 1, -1}, "=#REF!+C1+SUM(1:1)"},
      {"=SUM(A1:C1)", {0, false, 1, -1}, "=SUM(A1:B1)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(workbook::shiftFormulaText(c.formula, 0, c.shift, names), c.moved) << c.formula;
  }
}

TEST(CalcWorkbookEdits, RowsAndColumnsMoveTheCellsAndTheirFormulas) {
  TestBook book({{"S", {{"A1", 1.0}, {"A2", 2.0}, {"A3", 3.0}, {"B1", "=SUM(A1:A3)"}, {"B4", "=A3*10"}, {"C1", "=B4+A1"}}}});
  EXPECT_EQ(book.number("C1"), 31);
  book.book.insertRows(0, 1, 2);  // two rows before row 2
  book.recalculate();
  EXPECT_EQ(book.number("A4"), 2);
  EXPECT_EQ(book.number("B1"), 6);
  EXPECT_EQ(book.number("B6"), 30);
  EXPECT_EQ(book.number("C1"), 31);
  book.set("A2", 100);  // inside the stretched range
  book.recalculate();
  EXPECT_EQ(book.number("B1"), 106);

  book.book.deleteRows(0, 4, 1);  // row 5 (A5 = 3) goes
  book.recalculate();
  EXPECT_EQ(describe(book.at("B5")), "#REF!");
  EXPECT_EQ(book.number("B1"), 103);
  EXPECT_EQ(describe(book.at("C1")), "#REF!");

  book.book.insertColumns(0, 0, 1);  // everything moves right
  book.recalculate();
  EXPECT_EQ(book.number("C1"), 103);
  book.book.deleteColumns(0, 1, 1);  // the values' column goes
  book.recalculate();
  EXPECT_EQ(describe(book.at("B1")), "#REF!");
}

// After rows move, the grid writes each moved formula again in its new text: the same formula in the
// same place is no change (nothing recomputed, nothing answered), another one is taken.
TEST(CalcWorkbookEdits, AFormulaWrittenAgainUnchangedIsNoChange) {
  TestBook book({{"S", {{"A1", 1.0}, {"A2", 2.0}, {"A3", 3.0}, {"B1", "=A1*2"}, {"B2", "=A2*2"}, {"B3", "=A3*2"}, {"C1", "=TICK()+A1"}}}});
  book.book.insertRows(0, 0, 1);
  book.recalculate();
  book.formula("B2", "=A2*2");  // the first of the filled-down group, as moved
  book.formula("B4", "=A4*2");  // a later one of the group
  book.formula("C2", "=TICK()+A2");
  EXPECT_EQ(book.recalculate(), std::vector<std::string>{}) << "the same formulas were computed again";
  book.formula("B3", "=A3*3");
  EXPECT_EQ(book.recalculate(), std::vector<std::string>{"B3"});
  EXPECT_EQ(book.number("B3"), 6);
  book.formula("B4", "A4*2");  // without its "=", as some writes carry it
  EXPECT_EQ(book.recalculate(), std::vector<std::string>{});
}

TEST(CalcWorkbookEdits, SheetsAndNames) {
  TestBook book({{"Main", {{"A1", "=Data!A1*2"}, {"A2", "=Later!A1"}, {"A3", "=Rate*3"}}}, {"Data", {{"A1", 5.0}}}},
                R"("definedNames":[{"name":"Rate","formulaOrRefString":"Data!$A$1"}])");
  EXPECT_EQ(book.number("A1"), 10);
  EXPECT_EQ(book.number("A3"), 15);
  book.book.addSheet("s9", "Later");
  book.book.setValue(2, 0, 0, Value::fromNumber(7));
  book.recalculate();
  EXPECT_EQ(book.number("A2"), 7);

  book.book.renameSheet(1, "Inputs 2");
  book.book.setValue(1, 0, 0, Value::fromNumber(6));
  book.recalculate();
  EXPECT_EQ(book.number("A1"), 12);
  EXPECT_EQ(book.number("A3"), 18);

  book.book.setName("Rate", -1, "=4");
  book.recalculate();
  EXPECT_EQ(book.number("A3"), 12);
  book.book.removeName("Rate", -1);
  book.recalculate();
  EXPECT_EQ(describe(book.at("A3")), "#NAME?");

  book.book.removeSheet(1);
  book.recalculate();
  EXPECT_EQ(describe(book.at("A1")), "#REF!");
  EXPECT_EQ(book.number("A2"), 7);  // the later sheet moved up a place and is still read

  EXPECT_THROW(book.book.addSheet("x", "later"), EngineError);
  EXPECT_THROW(book.book.removeSheet(5), EngineError);
  EXPECT_THROW(book.book.setValue(0, -1, 0, Value::fromNumber(1)), EngineError);
}

TEST(CalcWorkbookEdits, ValuesWrittenBackIntoTheSnapshot) {
  const std::string json =
      R"j({"sheetOrder":["a"],"custom":{"keep":[1,2.50,"x"]},"sheets":{"a":{"name":"S","rowData":{"0":{"h":30}},"cellData":{
        "0":{"0":{"v":2},"1":{"f":"=A1*3","v":1,"t":2,"s":{"bl":1}},"2":{"f":"=SEQ(2)"}},
        "1":{"1":{"f":"=A1>1"},"3":{"f":"=\"t\"&A1"}},
        "2":{"1":{"f":"=1/0","v":5}}}}}})j";
  TestBook book(json);
  rapidjson::Document kept;
  kept.Parse(book.book.writeValues(json).c_str());
  ASSERT_TRUE(kept.IsObject());
  EXPECT_EQ(kept["sheets"]["a"]["cellData"]["0"]["1"]["v"].GetInt(), 1);  // cached, no input changed
  book.book.recalculateAll();
  rapidjson::Document doc;
  doc.Parse(book.book.writeValues(json).c_str());
  ASSERT_TRUE(doc.IsObject());
  const rapidjson::Value& cells = doc["sheets"]["a"]["cellData"];
  auto text = [&](const char* row, const char* column) {
    const rapidjson::Value& cell = cells[row][column];
    std::string out;
    if (cell["v"].IsString()) out = cell["v"].GetString();
    else out = std::to_string(cell["v"].GetInt());
    if (cell.HasMember("t")) out += " t" + std::to_string(cell["t"].GetInt());
    return out;
  };
  EXPECT_EQ(text("0", "1"), "6 t2");
  EXPECT_EQ(text("0", "2"), "1 t2");
  EXPECT_EQ(text("1", "2"), "2 t2");  // a spilled cell the record did not hold
  EXPECT_EQ(text("1", "1"), "1 t3");
  EXPECT_EQ(text("1", "3"), "t2 t1");
  EXPECT_EQ(text("2", "1"), "#DIV/0! t1");
  EXPECT_EQ(text("0", "0"), "2");  // plain values untouched
  EXPECT_TRUE(cells["0"]["1"]["s"]["bl"].GetInt() == 1);
  EXPECT_STREQ(cells["0"]["1"]["f"].GetString(), "=A1*3");
  EXPECT_EQ(doc["sheets"]["a"]["rowData"]["0"]["h"].GetInt(), 30);
  // Numbers elsewhere keep their text.
  EXPECT_NE(book.book.writeValues(json).find("\"keep\":[1,2.50,\"x\"]"), std::string::npos);

  // The page's form: changed cells with their values.
  book.set("A1", 3);
  const std::vector<CellPosition> changed = book.book.recalculate();
  EXPECT_EQ(book.book.valuesJson({changed.begin(), changed.end()}).find("\"sheet\":\"a\""), 2u);
  EXPECT_THROW(book.book.writeValues("{\"sheets\":"), EngineError);
}

TEST(CalcWorkbookEdits, EditsAsJsonForThePage) {
  TestBook book({{"Main", {{"A1", 2.0}, {"B1", "=A1*10"}}}});
  const std::string answer = workbook::applyEditsJson(book.book, R"j([
      {"op":"set","sheet":"s0","row":0,"column":0,"v":3},
      {"op":"formula","sheet":"s0","row":1,"column":1,"f":"=B1+1"},
      {"op":"set","sheet":"s0","row":2,"column":0,"v":"7","t":1},
      {"op":"addSheet","sheet":"s9","name":"Extra"},
      {"op":"formula","sheet":"s9","row":0,"column":0,"f":"=Main!B2*2"}])j");
  EXPECT_EQ(answer,
            R"j({"changed":[{"sheet":"s0","row":0,"column":1,"v":30,"t":2},{"sheet":"s0","row":1,"column":1,"v":31,"t":2},)j"
            R"j({"sheet":"s9","row":0,"column":0,"v":62,"t":2}],"warnings":[]})j");
  EXPECT_EQ(describe(book.at("A3")), "\"7\"");

  // A bad list changes nothing.
  const struct {
    const char* edits;
    const char* error;
  } bad[] = {
      {"[{\"op\":\"set\",\"sheet\":\"s0\",\"row\":0,\"column\":0,\"v\":1},{\"op\":\"explode\"}]", "edit 1: unknown op \"explode\""},
      {"[{\"op\":\"set\",\"sheet\":\"nope\",\"row\":0,\"column\":0}]", "edit 0: no sheet nope"},
      {"[{\"op\":\"set\",\"sheet\":\"s0\",\"row\":-1,\"column\":0}]", "edit 0: bad row"},
      {"[{\"op\":\"insertRows\",\"sheet\":\"s0\",\"at\":1,\"count\":0}]", "edit 0: bad count"},
      {"{\"op\":\"set\"}", "the edits are not a list"},
      {"[", "the edits are not valid JSON"},
  };
  for (const auto& b : bad) {
    try {
      workbook::applyEditsJson(book.book, b.edits);
      ADD_FAILURE() << b.edits;
    } catch (const EngineError& e) {
      EXPECT_NE(std::string(e.what()).find(b.error), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(book.number("A1"), 3);
}

TEST(CalcWorkbookEdits, TypedTextThatDoesNotParseShowsAnError) {
  TestBook book({{"Main", {{"A1", 5.0}, {"B1", "=A1*2"}}}});
  // Typed over a value its reader used: the reader no longer sees the 5.
  const std::string answer = workbook::applyEditsJson(book.book, R"j([
      {"op":"formula","sheet":"s0","row":0,"column":0,"f":"=1+"}])j");
  EXPECT_EQ(answer,
            R"j({"changed":[{"sheet":"s0","row":0,"column":0,"v":"#VALUE!","t":1},{"sheet":"s0","row":0,"column":1,"v":"#VALUE!","t":1}],)j"
            R"j("warnings":["formula does not parse: =1+"]})j");
  // Mended, it calculates again.
  workbook::applyEditsJson(book.book, R"j([{"op":"formula","sheet":"s0","row":0,"column":0,"f":"=1+2"}])j");
  EXPECT_EQ(book.number("B1"), 6);
}

}  // namespace
}  // namespace tovals::calc::testing
