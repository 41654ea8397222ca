// Word tables become sheets: one cell per table cell, rows filled to the table's width, merged and
// nested cells read as one cell each.
#include "docx_test_support.h"

namespace tovals::docxtest {
namespace {

TEST(DocxReadTables, EachTableIsASheetWithOneCellPerTableCell) {
  const auto doc = importBody(table({{"Name", "Qty", "Note"}, {"Pens", "3"}, {"Ink", "1", "blue"}}) +
                              table({{"Second"}}));
  ASSERT_EQ(doc["sheetOrder"].Size(), 2u);
  EXPECT_EQ(grid(sheetAt(doc, 0)), (Grid{{"Name", "Qty", "Note"}, {"Pens", "3", ""}, {"Ink", "1", "blue"}}));
  EXPECT_EQ(grid(sheetAt(doc, 1)), (Grid{{"Second"}}));
  // A sheet carries only id, name and cells; a cell only its text.
  const auto& sheet = sheetAt(doc, 0);
  EXPECT_EQ(sheet.MemberCount(), 3u);
  EXPECT_STREQ(sheet["id"].GetString(), doc["sheetOrder"][0].GetString());
  EXPECT_EQ(sheet["cellData"]["1"]["2"].MemberCount(), 1u);
}

TEST(DocxReadTables, CellTextJoinsParagraphsAndRunsWithNothingBetween) {
  const std::string multi =
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Line</w:t></w:r><w:r><w:tab/><w:t xml:space=\"preserve\"> one </w:t>"
      "</w:r></w:p><w:p><w:r><w:br/><w:t>two &amp; &#233;</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
  const auto doc = importBody(multi);
  EXPECT_EQ(grid(sheetAt(doc, 0)), (Grid{{"Line one two & \xC3\xA9"}}));
}

TEST(DocxReadTables, MergedCellsAreNotInterpreted) {
  // A cell spanning two grid columns is one cell; a cell continuing a vertical merge is a cell of its own.
  const std::string merged =
      "<w:tbl><w:tblGrid><w:gridCol/><w:gridCol/><w:gridCol/></w:tblGrid>"
      "<w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr>" + para("Wide") + "</w:tc>" + cell("C") + "</w:tr>"
      "<w:tr><w:tc><w:tcPr><w:vMerge w:val=\"restart\"/></w:tcPr>" + para("Tall") + "</w:tc>" + cell("B2") + cell("C2") +
      "</w:tr><w:tr><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc>" + cell("B3") + cell("C3") + "</w:tr></w:tbl>";
  const auto doc = importBody(merged);
  EXPECT_EQ(grid(sheetAt(doc, 0)), (Grid{{"Wide", "C", ""}, {"Tall", "B2", "C2"}, {"", "B3", "C3"}}));
}

TEST(DocxReadTables, NestedTableTextStaysInItsCellAndTheOuterTableKeepsItsRows) {
  const std::string nested = table({{"inner A", "inner B"}, {"inner C"}});
  const std::string outer = "<w:tbl><w:tr>" + cell("Outer") + cell("Top right") + "</w:tr><w:tr><w:tc>" + para("Before") +
                            nested + para("After") + "</w:tc>" + cell("Beside") + "</w:tr><w:tr>" + cell("Last") +
                            cell("Row") + "</w:tr></w:tbl>";
  const auto doc = importBody(outer + para("Body text"));
  EXPECT_EQ(sheetNames(doc), (std::vector<std::string>{"Outer", "_Text"}));
  EXPECT_EQ(grid(sheetAt(doc, 0)),
            (Grid{{"Outer", "Top right"}, {"Beforeinner Ainner Binner CAfter", "Beside"}, {"Last", "Row"}}));
  EXPECT_EQ(grid(sheetAt(doc, 1)), (Grid{{"Body text"}}));
}

TEST(DocxReadTables, DeeplyNestedTablesReadWithoutRecursion) {
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<w:tbl><w:tr><w:tc>";
  deep += para("core");
  for (int i = 0; i < 20000; ++i) deep += "</w:tc></w:tr></w:tbl>";
  const auto doc = importBody(deep + table({{"next"}}));
  EXPECT_EQ(grid(sheetAt(doc, 0)), (Grid{{"core"}}));
  EXPECT_EQ(sheetNames(doc), (std::vector<std::string>{"core", "next"}));
}

TEST(DocxReadTables, TablesWithoutRowsGiveNoSheetAndRowlessFirstRowsGiveSheet) {
  const auto doc = importBody("<w:tbl><w:tblPr/></w:tbl><w:tbl/>" + std::string("<w:tbl><w:tr/>") + row({"", "x"}) +
                              "</w:tbl>");
  EXPECT_EQ(sheetNames(doc), (std::vector<std::string>{"Sheet"}));
  // The empty first row has no cells but still fills to the width of two.
  EXPECT_EQ(grid(sheetAt(doc, 0)), (Grid{{"", ""}, {"", "x"}}));
}

TEST(DocxReadTables, TableTextNeverReachesTheBodyTextSheet) {
  const auto doc = importBody(para("intro") + table({{"T"}, {"cell text"}}) + para("outro"));
  EXPECT_EQ(sheetNames(doc), (std::vector<std::string>{"T", "_Text"}));
  EXPECT_EQ(grid(sheetAt(doc, 1)), (Grid{{"intro"}, {"outro"}}));
}

}  // namespace
}  // namespace tovals::docxtest
