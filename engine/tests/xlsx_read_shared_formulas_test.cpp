// Shared formulas: every cell of a group gets its own text, the first cell's moved to it.
#include <gtest/gtest.h>

#include "xlsx/read/shared_formulas.h"
#include "xlsx_read_test_support.h"

namespace tovals {
namespace {

using namespace readtest;
using xlsxread::moveFormulaText;

TEST(XlsxReadSharedFormulas, MovesRelativeReferencesOnly) {
  const struct {
    const char* formula;
    long long rows, columns;
    const char* moved;
  } cases[] = {
      {"D2*E2", 3, 0, "D5*E5"},
      {"$A$1+A1+$A1+A$1", 2, 1, "$A$1+B3+$A3+B$1"},
      {"SUM(A1:B10)", 1, 2, "SUM(C2:D11)"},
      {"SUM(A:A)+SUM($B:C)", 0, 1, "SUM(B:B)+SUM($B:D)"},
      {"SUM(1:1)+SUM($2:3)", 1, 0, "SUM(2:2)+SUM($2:4)"},
      {"'My Sheet'!A1&\"A1\"&Sheet2!Z9", 1, 1, "'My Sheet'!B2&\"A1\"&Sheet2!AA10"},
      {"[1]Data!C3+Table1[[#This Row],[A1]]", 1, 0, "[1]Data!C4+Table1[[#This Row],[A1]]"},
      {"LOG10(A1)*1E+5+1.5E3+TRUE", 1, 0, "LOG10(A2)*1E+5+1.5E3+TRUE"},
      {"_xlfn.CONCAT(Rate,A1,#REF!)", 1, 0, "_xlfn.CONCAT(Rate,A2,#REF!)"},
      {"IF(ROW()>1,ABC,XFD1)", 5, 0, "IF(ROW()>1,ABC,XFD6)"},
      {"\"unclosed A1", 1, 0, "\"unclosed A1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(moveFormulaText(c.formula, c.rows, c.columns).value_or("(nothing)"), c.moved) << c.formula;
  }
  EXPECT_FALSE(moveFormulaText("A1+1", -1, 0));
  EXPECT_FALSE(moveFormulaText("XFD1", 0, 1));
  EXPECT_FALSE(moveFormulaText("SUM(1048576:1048576)", 1, 0));
}

TEST(XlsxReadSharedFormulas, EveryCellOfAGroupKeepsItsFormula) {
  const auto doc = importParts(oneSheet(
      "<sheetData>"
      "<row r=\"2\"><c r=\"F2\"><f t=\"shared\" ref=\"F2:G4\" si=\"0\">D2*$E$1</f><v>1</v></c>"
      "<c r=\"G2\"><f t=\"shared\" si=\"0\"/><v>2</v></c></row>"
      "<row r=\"3\"><c r=\"F3\"><f t=\"shared\" si=\"0\"></f><v>3</v></c>"
      "<c r=\"H3\"><f t=\"shared\" si=\"7\"/><v>4</v></c></row>"  // a group whose first cell is missing
      "<row r=\"4\"><c r=\"G4\"><f t=\"shared\" si=\"0\">D9+1</f><v>5</v></c></row>"
      "</sheetData>"));
  EXPECT_EQ(jsonText(firstSheet(doc)["cellData"]),
            R"({"1":{"5":{"f":"=D2*$E$1","v":1},"6":{"f":"=E2*$E$1","v":2}},)"
            R"("2":{"5":{"f":"=D3*$E$1","v":3},"7":{"v":4}},"3":{"6":{"f":"=D9+1","v":5}}})");
}

}  // namespace
}  // namespace tovals
