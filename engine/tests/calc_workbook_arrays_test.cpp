// Array results: dynamic arrays spilling into blank neighbours (#SPILL! when blocked), read by other
// formulas; legacy array formulas filling the range they were entered over; bounds on both.
#include <gtest/gtest.h>

#include "calc_workbook_test_support.h"

namespace tovals::calc::testing {
namespace {

std::string cellsOf(const TestBook& book, std::initializer_list<const char*> addresses) {
  std::string out;
  for (const char* a : addresses) out += (out.empty() ? "" : " ") + describe(book.at(a));
  return out;
}

TEST(CalcWorkbookArrays, SpillsIntoBlankCellsAndIsReadThere) {
  TestBook book({{"S", {{"C1", 3.0}, {"A1", "=SEQ(C1)"}, {"B1", "=SUM(A1:A5)"}, {"B2", "=A3*10"}}}});
  EXPECT_EQ(cellsOf(book, {"A1", "A2", "A3", "A4"}), "1 2 3 blank");
  EXPECT_EQ(book.number("B1"), 6);
  EXPECT_EQ(book.number("B2"), 30);

  // Shrinking leaves cells blank; their readers see it. The anchor is news too: its area changed.
  book.set("C1", 2);
  EXPECT_EQ(book.recalculate(), (std::vector<std::string>{"A1", "A3", "B1", "B2"}));
  EXPECT_EQ(cellsOf(book, {"A1", "A2", "A3", "B1", "B2"}), "1 2 blank 3 0");

  // Growing reaches cells nothing read before it spilled there.
  book.set("C1", 4);
  EXPECT_EQ(book.recalculate(), (std::vector<std::string>{"A1", "A3", "A4", "B1", "B2"}));
  EXPECT_EQ(cellsOf(book, {"A4", "B1", "B2"}), "4 10 30");
}

TEST(CalcWorkbookArrays, BlockedSpillsShowSpillUntilTheWayIsClear) {
  TestBook book({{"S", {{"A1", "=SEQ(3)"}, {"A3", "x"}, {"B1", "=A1"}}}});
  EXPECT_EQ(cellsOf(book, {"A1", "A2", "A3", "B1"}), "#SPILL! blank \"x\" #SPILL!");
  book.clear("A3");
  EXPECT_EQ(book.recalculate(), (std::vector<std::string>{"A1", "A2", "A3", "B1"}));
  EXPECT_EQ(cellsOf(book, {"A1", "A2", "A3", "B1"}), "1 2 3 1");
  // Typing into the spill blocks it again.
  book.set("A2", 7);
  book.recalculate();
  EXPECT_EQ(cellsOf(book, {"A1", "A2", "A3"}), "#SPILL! 7 blank");
  // A formula in the way blocks it too; so does another spill.
  book.clear("A2");
  book.formula("A3", "=1");
  book.recalculate();
  EXPECT_EQ(describe(book.at("A1")), "#SPILL!");
  TestBook two({{"S", {{"A1", "=SEQ(3)"}, {"B1", "=SEQ(3)*A1"}, {"A5", "=SEQ(2)"}, {"B4", "=SEQ(2)*A5"}}}});
  EXPECT_EQ(cellsOf(two, {"B1", "B2", "B3", "B4", "B5"}), "1 2 3 1 2");
  TestBook crossing({{"S", {{"A1", "=SEQ(3)"}, {"A2", "=SEQ(2)"}}}});  // the second anchor stands in the first's way
  EXPECT_EQ(cellsOf(crossing, {"A1", "A2", "A3"}), "#SPILL! 1 2");
}

TEST(CalcWorkbookArrays, RangeResultsOfPlainFormulasAreIntersected) {
  // As files keep them: a plain formula's range is narrowed to the formula's row or column; arrays the
  // formula computes spill.
  TestBook book({{"S", {{"A1", 1.0}, {"A2", "t"}, {"B2", "=A1:A3"}, {"B5", "=A1:A3"}, {"C1", "=A1"}, {"D1", "=A3"},
                        {"E1", "=A1:A2&\"!\""}, {"F1", "=SEQ(2)&\"!\""}}}});
  // An empty cell read by a formula shows 0.
  EXPECT_EQ(cellsOf(book, {"B2", "B3", "B5", "C1", "D1", "E1", "E2", "F1", "F2"}), "\"t\" blank #VALUE! 1 0 \"1!\" blank \"1!\" \"2!\"");
}

TEST(CalcWorkbookArrays, LegacyArrayFormulasFillTheirRange) {
  auto array = [](const char* formula, const char* ref) {
    return std::string(R"j({"f":")j") + formula + R"j(","arrayRef":")j" + ref + "\"}";
  };
  const struct {
    std::string record;
    std::initializer_list<const char*> cells;
    const char* values;
  } cases[] = {
      {array("=SEQ(3)", "C1:C4"), {"C1", "C2", "C3", "C4"}, "1 2 3 #N/A"},
      {array("=A1:A2*2", "C1:C2"), {"C1", "C2", "C3"}, "2 4 blank"},
      // Inside an array formula references are read element by element.
      {array("=ABS(A1:A2)", "C1:C2"), {"C1", "C2"}, "1 2"},
      {array("=5", "C1:D2"), {"C1", "D1", "C2", "D2"}, "5 5 5 5"},
      // One row repeats down the range, one column across it.
      {array("=SEQ(2)", "C1:D3"), {"C1", "D1", "C2", "D2", "C3"}, "1 1 2 2 #N/A"},
      {array("=SUM(A1:A2*2)", "C1"), {"C1"}, "6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const std::string json = R"({"sheetOrder":["a"],"sheets":{"a":{"name":"S","cellData":{"0":{"0":{"v":1},"2":)" + c.record +
                             R"(},"1":{"0":{"v":2},"3":{"v":99}}}}}})";
    TestBook book(json);
    EXPECT_EQ(cellsOf(book, c.cells), c.values);
  }
  // The range's other cells keep their cached values until the formula's inputs change.
  const std::string cached =
      R"j({"sheetOrder":["a"],"sheets":{"a":{"name":"S","cellData":{"0":{"0":{"v":1},"2":{"f":"=A1:A2*2","arrayRef":"C1:C2","v":2}},
         "1":{"0":{"v":2},"2":{"v":40}},"3":{"0":{"f":"=C2+1"}}}}}})j";
  TestBook book(cached);
  EXPECT_EQ(cellsOf(book, {"C1", "C2", "A4"}), "2 40 41");
  book.set("A2", 3);
  EXPECT_EQ(book.recalculate(), (std::vector<std::string>{"A4", "C2"}));
  EXPECT_EQ(cellsOf(book, {"C2", "A4"}), "6 7");
}

TEST(CalcWorkbookArrays, HugeArraysAreBounded) {
  // A legacy range over a million cells is refused (computed in its own cell); a spill that large
  // shows #SPILL!; neither fills the grid. A whole column a plain formula gives is intersected, never
  // read out.
  const std::string json =
      R"j({"sheetOrder":["a"],"sheets":{"a":{"name":"S","cellData":{"0":{"0":{"f":"=7","arrayRef":"A1:B1048576"},
         "2":{"f":"=SEQ(1100000)"},"3":{"f":"=A:A"}}}}}})j";
  TestBook book(json);
  EXPECT_EQ(cellsOf(book, {"A1", "A2", "C1", "C2", "D1", "D2"}), "7 blank #SPILL! blank 7 blank");
  bool warned = false;
  for (const std::string& w : book.book.warnings()) warned = warned || w.find("more than") != std::string::npos;
  EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace tovals::calc::testing
