// Sheet names from first cells, made unique within 31 characters; sheet ids unique; the workbook's
// id and name from the file name.
#include "docx/sheet_names.h"
#include "docx_test_support.h"

namespace tovals::docxtest {
namespace {

using docxread::sanitizeSheetName;

// Forbidden characters each become an underscore, outer white space and apostrophes are dropped,
// inner white space collapses to one space, and a name left empty becomes "Sheet".
TEST(DocxSheetNames, FirstCellTextIsMadeFitForATab) {
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  const struct {
    std::string raw;
    std::string name;
  } cases[] = {
      {"  Q1:  Budget/Plan ", "Q1_ Budget_Plan"},
      {"", "Sheet"},
      {"'''", "Sheet"},
      {"'Quoted' name'", "Quoted' name"},
      {"a\tb\nc", "abc"},  // control characters go before white space is collapsed
      {"x\xC2\xA0\xE3\x80\x80y", "x y"},
      {"[a]*b?c\\d", "_a__b_c_d"},
      {forty, forty.substr(0, 31)},
      // 30 characters and an emoji (two UTF-16 code units): the pair is not split.
      {forty.substr(0, 30) + "\xF0\x9F\x98\x80", forty.substr(0, 30)},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitizeSheetName(c.raw), c.name) << c.raw;
}

TEST(DocxSheetNames, RepeatedNamesGetTheSmallestFreeCounterAndUniqueIds) {
  const auto doc = importBody(table({{"Sales"}}) + table({{"Sales"}}) + table({{""}}) + table({{" "}}) +
                              table({{"Sales (2)"}}) + table({{"Sales"}}));
  // Names are given in document order. The literal "Sales (2)" comes after the second "Sales" has
  // taken that name, so it becomes "Sales (2) (2)"; the last "Sales" then gets the free counter 3.
  EXPECT_EQ(sheetNames(doc),
            (std::vector<std::string>{"Sales", "Sales (2)", "Sheet", "Sheet (2)", "Sales (2) (2)", "Sales (3)"}));
  EXPECT_EQ(sheetIds(doc), (std::vector<std::string>{"sales", "sales-2", "sheet", "sheet-2", "sales-2-2", "sales-3"}));
}

TEST(DocxSheetNames, IdsThatCollideAreMadeUnique) {
  // Different names with the same slug, and names without Latin letters or digits.
  const auto doc = importBody(table({{"Q1 Sales"}}) + table({{"q1-sales"}}) + table({{"\xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD"}}) +
                              table({{"Sales 2"}}) + table({{"Sales"}}) + table({{"Sales"}}));
  // Ids have a uniqueness check of their own. The last "Sales" is named "Sales (2)", whose slug
  // "sales-2" already belongs to "Sales 2", so it gets "sales-2-2". The third name has no usable
  // characters and gives "sheet-3".
  EXPECT_EQ(sheetIds(doc),
            (std::vector<std::string>{"q1-sales", "q1-sales-2", "sheet-3", "sales-2", "sales", "sales-2-2"}));
}

TEST(DocxSheetNames, NamesDifferingOnlyInCaseAreDistinguished) {
  const auto doc = importBody(table({{"sales"}}) + table({{"SALES"}}));
  // The comparison ignores case, but the second name keeps its own spelling.
  EXPECT_EQ(sheetNames(doc), (std::vector<std::string>{"sales", "SALES (2)"}));
}

TEST(DocxSheetNames, DeduplicatedLongNamesStayWithin31Characters) {
  const std::string longName = "Quarterly revenue by state and product";  // 38 characters
  const auto doc = importBody(table({{longName}}) + table({{longName}}) + table({{longName + "!"}}));
  const std::vector<std::string> names = sheetNames(doc);
  EXPECT_EQ(names[0], longName.substr(0, 31));
  // The suffix " (2)" takes 4 of the 31 characters, leaving 27 for the base; the 27th is a space
  // and is dropped, so the name has 30.
  EXPECT_EQ(names[1], "Quarterly revenue by state (2)");  // the cut base loses its trailing space
  // The added "!" lies beyond the cut, so this name counts as another repeat.
  EXPECT_EQ(names[2], "Quarterly revenue by state (3)");
  for (const std::string& name : names) EXPECT_LE(name.size(), 31u);
}

TEST(DocxSheetNames, TheTextSheetIsDeduplicatedLikeTables) {
  const auto doc = importBody(table({{"_Text"}}) + para("body"));
  // The table comes first and keeps the plain name; the sheet for the body text gets the counter.
  EXPECT_EQ(sheetNames(doc), (std::vector<std::string>{"_Text", "_Text (2)"}));
  EXPECT_EQ(sheetIds(doc), (std::vector<std::string>{"text", "text-2"}));
}

TEST(DocxSheetNames, WorkbookIdAndNameComeFromTheFileName) {
  // The id is a slug of the whole file name, extension included, cut to 40 characters after
  // "workbook-", with "doc" when no usable character remains. The name loses only a final .docx in
  // either case, so "Q3 report.v2.DOCX" keeps its ".v2".
  const struct {
    std::string file;
    std::string id;
    std::string name;
  } cases[] = {
      {"Minutes.docx", "workbook-minutes-docx", "Minutes"},
      {"Q3 report.v2.DOCX", "workbook-q3-report-v2-docx", "Q3 report.v2"},
      {"--Notes--.docx", "workbook-notes-docx", "--Notes--"},
      {"\xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD", "workbook-doc", "\xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD"},
      {".docx", "workbook-docx", ""},
      {"A very long file name that goes on and on.docx", "workbook-a-very-long-file-name-that-goes-on-and-o",
       "A very long file name that goes on and on"},
  };
  for (const auto& c : cases) {
    const auto doc = importBody(para("x"), c.file);
    EXPECT_EQ(doc["id"].GetString(), c.id) << c.file;
    EXPECT_EQ(doc["name"].GetString(), c.name) << c.file;
  }
}

}  // namespace
}  // namespace tovals::docxtest
