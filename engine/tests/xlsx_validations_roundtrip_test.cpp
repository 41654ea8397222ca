// Data validations of every type read, written by the one save preparation and the writer, and read
// again: the rules, with their operators, error styles, titles, messages and flags, come back equal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "xlsx_read_features_support.h"
#include "xlsx_write_test_support.h"

namespace tovals::readtest {
namespace {

// The resource entry that holds the rules, as an object keyed by sheet id.
constexpr const char* kValidations = "SHEET_DATA_VALIDATION_PLUGIN";
// Both prefixes are declared in the extension case: x14 for the rule elements, xm for the formula
// text and the range inside them.
constexpr const char* kX14Ns = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
constexpr const char* kXmNs = "http://schemas.microsoft.com/office/excel/2006/main";

// The first sheet's rules without their uids (generated per reading); "" when there are none.
std::string rulesOf(const rapidjson::Document& doc) {
  // A document of its own, so erasing uids below leaves the caller's record whole for the save
  // that follows.
  rapidjson::Document data = resourceData(doc, kValidations);
  const std::string sheetId = doc["sheetOrder"][0].GetString();
  // A missing entry gives "", which differs from the "[]" an empty list would give; the case that
  // expects no rules compares with "".
  if (!data.IsObject() || !data.HasMember(sheetId.c_str())) return "";
  rapidjson::Value& rules = data[sheetId.c_str()];
  // EraseMember keeps the order of the remaining members, which matters because the result is
  // compared as text; RemoveMember would move the last member into the gap.
  for (auto& rule : rules.GetArray()) rule.EraseMember("uid");
  return jsonText(rules);
}

// The explicit length lets the text hold any byte. A parse error is recorded as a test failure but
// does not stop the caller.
rapidjson::Document parse(const std::string& json) {
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  EXPECT_FALSE(doc.HasParseError());
  return doc;
}

#ifndef __EMSCRIPTEN__
// Runs the schema checker over the package and returns its exit status, 0 for a pass. The result
// is -1 when the script, python3 or xmllint is absent, so the round trip still runs on a machine
// without them.
int schemaStatus(const std::vector<std::uint8_t>& package) {
  const std::string checker = TOVALS_SHARED_DIR "/tools/ooxml_check.py";
  if (!std::ifstream(checker).good() ||
      std::system("command -v python3 >/dev/null 2>&1 && command -v xmllint >/dev/null 2>&1") != 0) {
    return -1;
  }
  // The process id keeps test processes running at the same time from sharing a file; within one
  // process the cases run in turn and reuse the name.
  const std::string path = ::testing::TempDir() + "tovals_validations_" + std::to_string(getpid()) + ".xlsx";
  {
    // The inner scope closes the stream, so every byte is flushed before the checker opens the
    // file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
  }
  const int status = std::system(("python3 " + checker + " --quiet '" + path + "'").c_str());
  std::remove(path.c_str());
  return status;
}
#endif

// Equality is asserted between the first and second readings, not against the source XML; the
// expected count ties the first reading to the source.
TEST(XlsxValidationsRoundTrip, EveryTypeComesBackEqual) {
  struct Case {
    const char* name;
    std::string children;  // after <sheetData/>
    std::size_t rules;     // how many read
  };
  // In this form the range is a child element, xm:sqref, rather than an attribute, and the formula
  // sits one level deeper, in xm:f.
  const std::string x14 = std::string("<extLst><ext uri=\"{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}\" xmlns:x14=\"") + kX14Ns +
                          "\"><x14:dataValidations xmlns:xm=\"" + kXmNs + "\" count=\"1\">"
                          "<x14:dataValidation type=\"list\" allowBlank=\"1\" showInputMessage=\"1\" showErrorMessage=\"1\">"
                          "<x14:formula1><xm:f>Lists!$A$1:$A$4</xm:f></x14:formula1><xm:sqref>D1:D9</xm:sqref>"
                          "</x14:dataValidation></x14:dataValidations></ext></extLst>";
  // Attributes are left out on purpose in places: the first whole-number rule has no operator,
  // which means between, so it carries two formulas. "E4 G1:G3" is one rule with two ranges, so
  // that case counts 4. In the last case one reference names a sheet and the other, XFE, is column
  // 16385, one past the final column XFD.
  const std::vector<Case> cases = {
      {"any, with only a prompt",
       R"(<dataValidations count="1"><dataValidation allowBlank="1" showInputMessage="1" promptTitle="Note" prompt="Type a code" sqref="A1:A9"/></dataValidations>)", 1},
      {"a custom formula with a warning",
       R"(<dataValidations count="1"><dataValidation type="custom" errorStyle="warning" showErrorMessage="1" errorTitle="Odd" error="Use an even number" sqref="B2"><formula1>MOD(B2,2)=0</formula1></dataValidation></dataValidations>)", 1},
      {"a list from a range, without its drop-down",
       R"(<dataValidations count="1"><dataValidation type="list" showDropDown="1" sqref="C1:C5"><formula1>$F$1:$F$3</formula1></dataValidation></dataValidations>)", 1},
      {"a literal list with a comma-separated text",
       R"(<dataValidations count="1"><dataValidation type="list" allowBlank="1" sqref="C1"><formula1>"Yes,No,Maybe"</formula1></dataValidation></dataValidations>)", 1},
      {"every operator of a whole number",
       R"(<dataValidations count="8">)"
       R"(<dataValidation type="whole" sqref="A1"><formula1>1</formula1><formula2>9</formula2></dataValidation>)"
       R"(<dataValidation type="whole" operator="notBetween" sqref="A2"><formula1>1</formula1><formula2>9</formula2></dataValidation>)"
       R"(<dataValidation type="whole" operator="equal" sqref="A3"><formula1>1</formula1></dataValidation>)"
       R"(<dataValidation type="whole" operator="notEqual" sqref="A4"><formula1>1</formula1></dataValidation>)"
       R"(<dataValidation type="whole" operator="greaterThan" sqref="A5"><formula1>1</formula1></dataValidation>)"
       R"(<dataValidation type="whole" operator="greaterThanOrEqual" sqref="A6"><formula1>1</formula1></dataValidation>)"
       R"(<dataValidation type="whole" operator="lessThan" sqref="A7"><formula1>1</formula1></dataValidation>)"
       R"(<dataValidation type="whole" operator="lessThanOrEqual" sqref="A8"><formula1>1</formula1></dataValidation>)"
       R"(</dataValidations>)", 8},
      {"decimal, date, time and text length with the information style",
       R"(<dataValidations count="4">)"
       R"(<dataValidation type="decimal" errorStyle="information" sqref="E1"><formula1>0.5</formula1><formula2>1.5</formula2></dataValidation>)"
       R"(<dataValidation type="date" operator="greaterThan" sqref="E2"><formula1>45000</formula1></dataValidation>)"
       R"(<dataValidation type="time" operator="lessThan" sqref="E3"><formula1>0.5</formula1></dataValidation>)"
       R"(<dataValidation type="textLength" operator="lessThanOrEqual" showInputMessage="1" promptTitle="Short" prompt="At most &lt;10&gt; &amp; no more" sqref="E4 G1:G3"><formula1>10</formula1></dataValidation>)"
       R"(</dataValidations>)", 4},
      {"the extension form (a list from another sheet)", x14, 1},
      {"a rule over an invalid range is skipped",
       R"(<dataValidations count="1"><dataValidation type="whole" operator="equal" sqref="Sheet2!A1 XFE1"><formula1>1</formula1></dataValidation></dataValidations>)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const rapidjson::Document first = importParts(oneSheet("<sheetData/>" + c.children));
    const std::string rules = rulesOf(first);
    // With nothing read there is nothing to write back, so the case ends here.
    if (c.rules == 0) {
      EXPECT_EQ(rules, "");
      continue;
    }
    // An empty result is parsed as "[]", so lost rules show up as a count of 0 against the
    // expected number instead of as a parse error.
    EXPECT_EQ(parse(rules.empty() ? "[]" : rules).Size(), c.rules);
    const std::vector<std::uint8_t> package = buildXlsx(jsonText(first));
    const rapidjson::Document second = parse(importXlsx(package, "Again.xlsx"));
    // Each reading looks up its own first sheet id, so the ids need not match between the two.
    EXPECT_EQ(rulesOf(second), rules);
#ifndef __EMSCRIPTEN__
    // A negative status means the check could not run, and the case then rests on the equality
    // above.
    const int status = schemaStatus(package);
    if (status >= 0) EXPECT_EQ(status, 0);
#endif
  }
}

// The type has two spellings: "any" in the record and "none" in the sheet XML. This pins both
// directions, which the equality test alone would not show.
TEST(XlsxValidationsRoundTrip, AnyRuleIsReadWithItsMessagesAndWrittenAsNone) {
  const rapidjson::Document doc = importParts(oneSheet(
      R"(<sheetData/><dataValidations count="1"><dataValidation type="none" showInputMessage="1" promptTitle="T" prompt="P" sqref="A1"/></dataValidations>)"));
  // A1 becomes row 0, column 0. Flags absent from the XML are spelled out as false and the error
  // style as "stop", while absent formulas and error texts get no key. The text match also fixes
  // the member order.
  EXPECT_EQ(rulesOf(doc),
            R"([{"type":"any","ranges":[{"startRow":0,"endRow":0,"startColumn":0,"endColumn":0}],"allowBlank":false,"showInputMessage":true,)"
            R"("showErrorMessage":false,"showDropDown":false,"errorStyle":"stop","promptTitle":"T","promptText":"P"}])");
  // On writing, the false flags and the "stop" style are dropped again, leaving the attributes of
  // the source. The match is on exact text, so attribute order and the separate closing tag count
  // too.
  const std::string sheet = tovals::testing::partText(buildXlsx(jsonText(doc)), "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find(R"(<dataValidation type="none" showInputMessage="1" promptTitle="T" prompt="P" sqref="A1"></dataValidation>)"),
            std::string::npos)
      << sheet;
}

}  // namespace
}  // namespace tovals::readtest
