// Paragraphs outside tables become the "_Text" sheet, one non-empty line per paragraph, and the
// workbook record around the sheets.
#include "docx_test_support.h"

namespace tovals::docxtest {
namespace {

TEST(DocxReadText, ParagraphsBecomeLinesOfTheTextSheet) {
  const auto doc = importBody(para("a   b") + "<w:p/>" + para("   ") +
                              "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>split </w:t></w:r><w:r><w:tab/>"
                              "<w:t xml:space=\"preserve\">\t over\xC2\xA0runs </w:t></w:r></w:p>" +
                              para("&lt;tag&gt; &amp; caf&#xE9;"));
  EXPECT_EQ(sheetNames(doc), (std::vector<std::string>{"_Text"}));
  EXPECT_EQ(sheetIds(doc), (std::vector<std::string>{"text"}));
  EXPECT_EQ(grid(sheetAt(doc, 0)), (Grid{{"a b"}, {"split over runs"}, {"<tag> & caf\xC3\xA9"}}));
}

TEST(DocxReadText, AParagraphHoldingAPictureGivesNoLine) {
  const std::string mixed =
      "<w:p><w:r><w:t>caption</w:t></w:r><w:r><w:drawing><wp:inline><a:graphic><a:graphicData>"
      "<pic:pic><pic:blipFill><a:blip r:embed=\"rId9\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>"
      "</wp:inline></w:drawing></w:r></w:p>";
  const auto doc = importBody(para("kept") + mixed);
  EXPECT_EQ(grid(sheetAt(doc, 0)), (Grid{{"kept"}}));
}

TEST(DocxReadText, OnlyWordprocessingElementsCount) {
  // DrawingML paragraphs and text (<a:p>, <a:t>) are not body text, and property elements whose names
  // begin with "p" or "t" are not paragraphs or text.
  const std::string body =
      "<w:p><w:pPr><w:pStyle w:val=\"x\"/></w:pPr><w:r><w:t>real</w:t><w:tab/></w:r></w:p>"
      "<w:p><w:r><w:object><a:p><a:r><a:t>shape text</a:t></a:r></a:p></w:object></w:r></w:p>";
  const auto doc = importBody(body);
  EXPECT_EQ(grid(sheetAt(doc, 0)), (Grid{{"real"}}));
}

TEST(DocxReadText, AlternativeContentIsReadOnce) {
  const std::string body =
      "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:t>new form</w:t></mc:Choice>"
      "<mc:Fallback><w:t>old form</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>"
      "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wps:txbx><w:txbxContent>" +
      para("box text") +
      "</w:txbxContent></wps:txbx></w:drawing></mc:Choice><mc:Fallback><w:pict><v:textbox><w:txbxContent>" +
      para("box text") + "</w:txbxContent></v:textbox></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>";
  const auto doc = importBody(body);
  EXPECT_EQ(grid(sheetAt(doc, 0)), (Grid{{"new form"}}));
}

TEST(DocxReadText, AnyPrefixBoundToTheWordNamespaceIsRead) {
  const std::string prefixed = std::string("<ns0:document xmlns:ns0=\"") + kWordNs + "\"><ns0:body><ns0:p><ns0:r>"
                               "<ns0:t>prefixed</ns0:t></ns0:r></ns0:p></ns0:body></ns0:document>";
  const std::string defaulted = std::string("<document xmlns=\"") + kWordNs + "\"><body><tbl><tr><tc><p><r><t>Plain"
                                "</t></r></p></tc></tr></tbl></body></document>";
  const std::string strict = "<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:body>" +
                             para("strict") + "</w:body></w:document>";
  EXPECT_EQ(grid(sheetAt(importParts({{"word/document.xml", prefixed}}), 0)), (Grid{{"prefixed"}}));
  EXPECT_EQ(sheetNames(importParts({{"word/document.xml", defaulted}})), (std::vector<std::string>{"Plain"}));
  EXPECT_EQ(grid(sheetAt(importParts({{"word/document.xml", strict}}), 0)), (Grid{{"strict"}}));
}

TEST(DocxReadText, WorkbookRecordCarriesIdNameAndEmptyStyles) {
  const auto doc = importBody(para("x"), "Minutes.docx");
  EXPECT_STREQ(doc["id"].GetString(), "workbook-minutes-docx");
  EXPECT_STREQ(doc["name"].GetString(), "Minutes");
  EXPECT_STREQ(doc["appVersion"].GetString(), "1.0.0");
  EXPECT_TRUE(doc["styles"].IsObject() && doc["styles"].MemberCount() == 0);
  for (const char* absent : {"resources", "definedNames", "tovalsDrawings"}) EXPECT_FALSE(doc.HasMember(absent)) << absent;
}

TEST(DocxReadText, ADocumentWithoutTablesOrTextGivesNoSheets) {
  const auto doc = importBody("<w:p/><w:p><w:r><w:t>  </w:t></w:r></w:p><w:sectPr/>");
  EXPECT_EQ(doc["sheetOrder"].Size(), 0u);
  EXPECT_EQ(doc["sheets"].MemberCount(), 0u);
}

}  // namespace
}  // namespace tovals::docxtest
