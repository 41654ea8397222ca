// Worksheets read through a small sliding window give exactly the text of reading the part whole,
// wherever the window's edges fall: inside tags, cells, comments, CDATA and UTF-8 sequences.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tovals/error.h"
#include "xlsx/read/import_options.h"
#include "xlsx_read_test_support.h"

namespace tovals {
namespace {

using namespace readtest;
using xlsxread::ImportOptions;
using xlsxread::importXlsxWith;

constexpr std::uint64_t kSeed = 12345;

std::string importThrough(std::span<const std::uint8_t> bytes, std::size_t window) {
  ImportOptions options;
  options.sheetWindow = window;
  options.idSeed = kSeed;
  try {
    return importXlsxWith(bytes, "Book.xlsx", options, nullptr);
  } catch (const EngineError& e) {
    return std::string("error: ") + e.what();
  }
}

// Every window size from 1 to 64 bytes, and the default one, against the whole part.
void expectWindowsAgree(const std::vector<std::uint8_t>& bytes) {
  const std::string whole = importThrough(bytes, 0);
  ASSERT_EQ(whole.rfind("error", 0), std::string::npos) << whole;
  for (std::size_t window = 1; window <= 64; ++window) {
    ASSERT_EQ(importThrough(bytes, window), whole) << "window of " << window << " bytes";
  }
  EXPECT_EQ(importThrough(bytes, ImportOptions{}.sheetWindow), whole) << "default window";
}

const std::string kRoot = std::string("<worksheet xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">";

const Parts kWorkbookParts = {
    {"xl/sharedStrings.xml",
     std::string("<sst xmlns=\"") + kMainNs +
         "\"><si><t>plain</t></si><si><r><rPr><b/></rPr><t>rich</t></r><r><t> text</t></r></si></sst>"},
    {"xl/styles.xml", std::string("<styleSheet xmlns=\"") + kMainNs +
                          "\"><fonts><font><sz val=\"11\"/></font><font><b/></font></fonts>"
                          "<cellXfs><xf fontId=\"0\"/><xf fontId=\"1\"/></cellXfs></styleSheet>"},
};

const std::string kCells =
    "<row r=\"1\" spans=\"1:6\"><c r=\"A1\"><v>42</v></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
    "<c r=\"C1\" t=\"s\" s=\"1\"><v>1</v></c><c r=\"D1\" t=\"b\"><v>1</v></c>"
    "<c r=\"E1\"><f>SUM(A1:A3)</f><v>1.25</v></c><c r=\"F1\" s=\"1\"/></row>"
    "<row r=\"3\" ht=\"30\" customHeight=\"1\"><c r=\"A3\" t=\"inlineStr\"><is><t>caf\xC3\xA9 \xE2\x82\xAC "
    "\xF0\x9F\x98\x80 &amp; &#10;</t></is></c><c t=\"str\"><v>_x000D_ x</v></c><c><v>1E3</v></c></row>"
    "<row hidden=\"1\"><c r=\"B4\" t=\"d\"><v>2024-03-01T12:00:00</v></c></row>";

std::string sheet(const std::string& children) { return kRoot + children + "</worksheet>"; }

TEST(XlsxReadWindow, EveryWindowSizeReadsLikeTheWholePart) {
  const std::string longText(300, 'w');
  const struct {
    const char* label;
    std::string xml;
  } cases[] = {
      {"plain sheet with layout around the cells",
       sheet("<sheetPr><tabColor rgb=\"FFFF0000\"/></sheetPr><dimension ref=\"A1:F4\"/><sheetViews><sheetView>"
             "<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" state=\"frozen\"/></sheetView></sheetViews>"
             "<sheetFormatPr defaultRowHeight=\"18\"/><cols><col min=\"2\" max=\"3\" width=\"20\" customWidth=\"1\"/>"
             "</cols><sheetData>" +
             kCells + "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B2\"/></mergeCells>"
             "<pageMargins left=\"0.7\"/></worksheet>")},
      {"feature elements before and after the cells",
       sheet("<sheetProtection sheet=\"1\"/><sheetData>" + kCells +
             "</sheetData><autoFilter ref=\"A1:F4\"/><conditionalFormatting sqref=\"A1:A3\"><cfRule type=\"cellIs\" "
             "operator=\"greaterThan\" priority=\"1\"><formula>5</formula></cfRule></conditionalFormatting>"
             "<dataValidations count=\"1\"><dataValidation type=\"list\" sqref=\"B1\"><formula1>\"a,b\"</formula1>"
             "</dataValidation></dataValidations><hyperlinks><hyperlink ref=\"A1\" location=\"Sheet1!B2\"/>"
             "</hyperlinks>")},
      {"namespace prefixes",
       std::string("<x:worksheet xmlns:x=\"") + kMainNs + "\"><x:sheetData><x:row r=\"2\"><x:c r=\"B2\"><x:v>7</x:v>"
           "</x:c><x:c r=\"C2\" t=\"inlineStr\"><x:is><x:t>pre</x:t></x:is></x:c></x:row></x:sheetData>"
           "<x:cols><x:col min=\"1\" max=\"1\" hidden=\"1\"/></x:cols></x:worksheet>"},
      {"comments, CDATA, processing instructions and a declaration",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE worksheet [<!ENTITY e \"x\">]><!-- <sheetData> -->" +
           sheet("<sheetData><!-- a <c r=\"A1\"> comment --><row r=\"1\"><c r=\"A1\"><!-- inside --><v>1</v></c>"
                 "<?pi <c>?><c r=\"B1\" t=\"inlineStr\"><is><t><![CDATA[a</c><b>]]></t></is></c></row>"
                 "</sheetData>")},
      {"elements in unusual order and two sheetData",
       sheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><cols><col min=\"1\" max=\"4\" "
             "width=\"9\" customWidth=\"1\"/></cols><sheetData><row><c><v>2</v></c></row></sheetData>"
             "<sheetFormatPr defaultRowHeight=\"22\"/>")},
      {"empty and missing sheetData", sheet("<sheetData/><sheetData></sheetData><cols/>")},
      {"no sheetData", sheet("<dimension ref=\"A1\"/><mergeCells><mergeCell ref=\"C3:D4\"/></mergeCells>")},
      {"other elements inside rows and cells",
       sheet("<sheetData><row r=\"1\"><extLst><ext><c r=\"Z9\"><v>9</v></c></ext></extLst><c r=\"A1\"><extLst/>"
             "<v>1</v><is/></c></row><foo/><row r=\"2\"><c r=\"A2\"/></row></sheetData>")},
      {"a unit longer than small windows",
       sheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText +
             "</t></is></c><c r=\"B1\"><f>" + longText + "</f></c></row></sheetData><hyperlinks>" +
             "<hyperlink ref=\"A1\" display=\"" + longText + "\" location=\"x\"/></hyperlinks>")},
      {"a cell whose close tag is missing", kRoot + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>"},
      {"a truncated tag at the end", kRoot + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t="},
      {"an unclosed comment", kRoot + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><!-- <c r=\"B1\"/>"},
      {"an unclosed CDATA", kRoot + "<sheetData><row r=\"1\"><c r=\"A1\"><is><t><![CDATA[<v>2</v></c></row>"},
      {"an unclosed element before the cells swallows them",
       sheet("<sheetPr><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>")},
      {"an unclosed element after the cells",
       kRoot + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><mergeCells><mergeCell ref=\"A1:B1\"/>"},
      {"rows left open", kRoot + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><row r=\"2\"><c><v>2</v></c>"},
      {"stray markup", sheet("<sheetData><row r=\"1\">< <c r=\"A1\"><v>1<2</v></c><c r=\"B1\" <v>3</v></c></row>"
                             "</sheetData>")},
      {"byte-order mark", "\xEF\xBB\xBF" + sheet("<sheetData><row><c><v>1</v></c></row></sheetData>")},
      {"ill-formed UTF-8 and a U+FEFF inside the text",
       sheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a\xFF" "b\xC3(\xE2\x82 \xF0\x9F\x98 "
             "\xEF\xBB\xBF\xED\xA0\x80\xC0\xAF</t></is></c></row></sheetData>")},
      {"a truncated UTF-8 sequence at the very end", kRoot + "<sheetData><row><c t=\"inlineStr\"><is><t>\xE2\x82"},
      {"UTF-16 text", std::string("\xFF\xFE<\0w\0>\0", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Parts parts = oneSheet("", kWorkbookParts);
    parts["xl/worksheets/sheet1.xml"] = c.xml;
    expectWindowsAgree(makeArchive(parts));
  }
}

TEST(XlsxReadWindow, SeveralSheetsAndTheirFeaturesAgree) {
  Parts parts = kWorkbookParts;
  parts["xl/workbook.xml"] = workbookXml(
      "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>");
  parts["xl/_rels/workbook.xml.rels"] = relsXml({{"rId1", "worksheets/sheet1.xml"}, {"rId2", "worksheets/sheet2.xml"}});
  parts["xl/worksheets/sheet1.xml"] =
      sheet("<sheetData>" + kCells + "</sheetData><conditionalFormatting sqref=\"A1\"><cfRule type=\"expression\" "
            "priority=\"1\"><formula>A1&gt;1</formula></cfRule></conditionalFormatting>");
  parts["xl/worksheets/sheet2.xml"] =
      sheet("<sheetData><row r=\"5\"><c r=\"E5\"><v>5</v></c></row></sheetData><dataValidations><dataValidation "
            "type=\"whole\" sqref=\"E5\"><formula1>1</formula1></dataValidation></dataValidations>");
  expectWindowsAgree(makeArchive(parts));
}

TEST(XlsxReadWindow, CorruptSheetDataFailsAsWhenReadWhole) {
  Parts parts = oneSheet("<sheetData>" + kCells + "</sheetData>");
  std::vector<std::uint8_t> bytes = makeArchive(parts);
  // Flip the stored CRC of the worksheet entry in the central directory.
  const std::string name = "xl/worksheets/sheet1.xml";
  bool patched = false;
  for (std::size_t i = 0; i + 46 + name.size() <= bytes.size(); ++i) {
    if (bytes[i] == 0x50 && bytes[i + 1] == 0x4B && bytes[i + 2] == 0x01 && bytes[i + 3] == 0x02 &&
        std::string(bytes.begin() + i + 46, bytes.begin() + i + 46 + name.size()) == name) {
      bytes[i + 16] ^= 0x01;
      patched = true;
    }
  }
  ASSERT_TRUE(patched);
  const std::string whole = importThrough(bytes, 0);
  EXPECT_NE(whole.find("CRC mismatch"), std::string::npos) << whole;
  for (std::size_t window : {std::size_t{1}, std::size_t{17}, ImportOptions{}.sheetWindow}) {
    EXPECT_EQ(importThrough(bytes, window), whole) << window;
  }
}

// The shared corpus holds workbooks of many producers: small windows must not change any of them.
TEST(XlsxReadWindow, CorpusReadsAlikeThroughSmallWindows) {
  const std::vector<std::filesystem::path> files = corpusWorkbooks();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<std::uint8_t> bytes = readFileBytes(file);
    const std::string whole = importThrough(bytes, 0);
    EXPECT_EQ(importThrough(bytes, ImportOptions{}.sheetWindow), whole);
    EXPECT_EQ(importThrough(bytes, 7), whole);
  }
}

}  // namespace
}  // namespace tovals
