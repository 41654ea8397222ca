// Filled-down formulas read as the window's grid takes them: one text per group, the others its id.
#include <gtest/gtest.h>

#include "xlsx/read/formula_groups.h"
#include "xlsx/read/import_options.h"
#include "xlsx_read_test_support.h"

namespace tovals {
namespace {

using namespace readtest;
using xlsxread::formulaShape;

TEST(XlsxReadFormulaGroups, SameShapeExactlyWhenOneIsTheOtherMoved) {
  const struct {
    const char* a;
    long long row, column;
    const char* b;
    bool same;
  } cases[] = {
      {"=D5*E5", 4, 5, "=D6*E6", true},
      {"=$A$1+B2", 1, 2, "=$A$1+B3", true},
      {"=SUM(A1:B10)/2", 0, 3, "=SUM(A2:B11)/2", true},
      {"='My Sheet'!A1&\"A1\"", 0, 1, "='My Sheet'!A2&\"A1\"", true},
      {"=IF(A1>0,TRUE,LOG10(A1))*1E5", 0, 1, "=IF(A2>0,TRUE,LOG10(A2))*1E5", true},
      {"=$A$1+B2", 1, 2, "=$A$2+B3", false},  // the absolute reference differs
      {"=D5*E5", 4, 5, "=D6+E6", false},
      {"=D5*E5", 4, 5, "=D7*E7", false},  // moved two rows, not one
  };
  for (const auto& c : cases) {
    const auto a = formulaShape(c.a, c.row, c.column);
    const auto b = formulaShape(c.b, c.row + 1, c.column);
    ASSERT_TRUE(a && b) << c.a << " / " << c.b;
    EXPECT_EQ(*a == *b, c.same) << c.a << " / " << c.b;
  }
  for (const char* alone : {"=ROW()+A1", "=OFFSET(A1,1,1)", "=_xlfn.FORMULATEXT(A1)", "=SUM(A:A)", "=SUM(1:1)",
                            "=Rate*A1", "=Table1[Amount]", "=[1]Sheet1!A1", "=a1*2", "=A01+1", "=#REF!+A1",
                            "=A1#", "=@A1:A3", "=\"open", "=XFE1+1", "=1+2", "=Bl\xC3\xA4tt!A1"}) {
    EXPECT_FALSE(formulaShape(alone, 0, 0)) << alone;
  }
}

TEST(XlsxReadFormulaGroups, TheGridFormGroupsAndTheFileFormDoesNot) {
  const Parts parts = oneSheet(
      "<sheetData>"
      "<row r=\"1\"><c r=\"B1\"><f>A1*2</f><v>2</v></c><c r=\"C1\"><f>ROW()</f><v>1</v></c></row>"
      "<row r=\"2\"><c r=\"B2\"><f>A2*2</f><v>4</v></c><c r=\"C2\"><f>ROW()</f><v>2</v></c>"
      "<c r=\"D2\"><f>B2+1</f><v>5</v></c></row>"
      "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" ref=\"B3:B4\" si=\"0\">A3*2</f><v>6</v></c></row>"
      "<row r=\"4\"><c r=\"B4\"><f t=\"shared\" si=\"0\"/><v>8</v></c></row>"
      "</sheetData>");
  xlsxread::ImportOptions options;
  options.groupFormulas = true;
  const std::string text = xlsxread::importXlsxWith(makeArchive(parts), "Book.xlsx", options, nullptr);
  rapidjson::Document doc;
  doc.Parse(text.data(), text.size());
  EXPECT_EQ(jsonText(firstSheet(doc)["cellData"]),
            R"x({"0":{"1":{"f":"=A1*2","si":"~tv0","v":2},"2":{"f":"=ROW()","v":1}},)x"
            R"x("1":{"1":{"si":"~tv0","v":4},"2":{"f":"=ROW()","v":2},"3":{"f":"=B2+1","si":"~tv1","v":5}},)x"
            R"x("2":{"1":{"si":"~tv0","v":6}},"3":{"1":{"si":"~tv0","v":8}}})x");
  // Every other reader gets one text per cell.
  EXPECT_EQ(jsonText(firstSheet(importParts(parts))["cellData"]["1"]["1"]), R"({"f":"=A2*2","v":4})");
}

}  // namespace
}  // namespace tovals
