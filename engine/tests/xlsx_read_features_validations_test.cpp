// Data validations read from worksheets into the validation module's resources entry: the rule kinds,
// operators and flags, both element forms, what is skipped, the range limit, the way back out
// through the writer, and real workbooks that carry validations.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tovals/text/a1.h"
#include "xlsx/read/data_validations.h"
#include "xlsx_read_features_support.h"
#include "xlsx_write_test_support.h"

namespace tovals::readtest {
namespace {

// Worksheets with data validations are imported, and the rules are read back from a single
// workbook-wide resources entry keyed by sheet id. allRules walks that entry and checks on the way
// what holds for every import: each rule has a uid, and no sheet keeps a list of its own. rulesOf
// builds on it to give comparable text for the first sheet, with the uids removed. The later tests
// cover several sheets, the limit on ranges, a save and reload through entriesFromRules, and
// workbooks from a shared folder.
constexpr const char* kValidations = "SHEET_DATA_VALIDATION_PLUGIN";
// Namespace of the extension form of validations, which sits inside the worksheet's extLst instead
// of beside the sheet data.
constexpr const char* kX14Ns = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
// The extension form keeps its formulas and ranges in child elements of this namespace, where the
// main form uses plain text and an sqref attribute.
constexpr const char* kXmNs = "http://schemas.microsoft.com/office/excel/2006/main";

// Every rule of every sheet, in order; each must carry a non-empty uid, and no sheet carries the rules
// itself (the save rebuilds its list from the entry).
std::vector<const rapidjson::Value*> allRules(const rapidjson::Document& doc, const rapidjson::Document& data) {
  std::vector<const rapidjson::Value*> rules;
  // resourceData gives null for a workbook without the entry, and callers then get an empty list.
  if (!data.IsObject()) return rules;
  for (const auto& sheet : data.GetObject()) {
    // A key that names no sheet of the same import would leave its rules belonging to nothing.
    EXPECT_TRUE(doc["sheets"].HasMember(sheet.name)) << sheet.name.GetString();
    for (const auto& rule : sheet.value.GetArray()) {
      EXPECT_TRUE(rule.HasMember("uid") && rule["uid"].IsString() && rule["uid"].GetStringLength() > 0);
      // The pointers refer into `data`, so the caller has to keep that document alive and
      // unchanged while it uses them.
      rules.push_back(&rule);
    }
  }
  for (const auto& sheet : doc["sheets"].GetObject()) EXPECT_FALSE(sheet.value.HasMember("dataValidations"));
  return rules;
}

// The first sheet's rules as compact JSON without their uids; "" when the workbook has no entry.
std::string rulesOf(const Parts& parts) {
  const rapidjson::Document doc = importParts(parts);
  rapidjson::Document data = resourceData(doc, kValidations);
  if (!data.IsObject()) return "";
  // Called for its checks alone, and before the uids are erased below, since a rule without one
  // would fail them.
  allRules(doc, data);
  const std::string sheetId = doc["sheetOrder"][0].GetString();
  // A fatal assertion cannot be used in a function that returns a value, so the failure is
  // recorded here and the next line returns before the missing member is indexed.
  EXPECT_TRUE(data.HasMember(sheetId.c_str()));
  if (!data.HasMember(sheetId.c_str())) return "";
  rapidjson::Value& rules = data[sheetId.c_str()];
  // The expected texts cannot hold the uids, so they are taken out before the comparison. Erasing
  // changes `data`, which is why it is not const here.
  for (auto& rule : rules.GetArray()) rule.EraseMember("uid");
  return jsonText(rules);
}

// Writes no count attribute, so the cases that use it also show that the reader manages without
// one.
std::string validationsBlock(const std::string& rules) { return "<dataValidations>" + rules + "</dataValidations>"; }

// The range of the single cell A1, counted from zero with both ends included. Nearly every case
// uses it so that only the rule itself varies.
const std::string kA1 = R"({"startRow":0,"endRow":0,"startColumn":0,"endColumn":0})";
// What a rule reads as when it sets no flag: all four flags are written out as false, and the
// error style is stop. The member order is part of the comparison.
const std::string kFlagsOff = R"("allowBlank":false,"showInputMessage":false,"showErrorMessage":false,"showDropDown":false,"errorStyle":"stop")";

// Takes one element form through the rule kinds, operators, flags, messages and ranges, then
// through the reasons for which a rule is skipped.
TEST(XlsxReadValidations, KindsOfRules) {
  struct Case {
    const char* name;
    std::string element;
    // Cases with two elements write their own square brackets; a single rule is written bare and
    // wrapped in the loop.
    std::string expected;  // the rule without its uid; "" = skipped
  };
  // Formulas stay text, so " 10 " is trimmed to "10" and not turned into a number. In the
  // several-ranges case, a line break separates ranges like a space does, D5:C4 becomes rows 3 to
  // 4 and columns 2 to 3, and $A$1 is not read. XFE1 lies one column past the last column XFD, and
  // A1048577 one row past the last row 1048576. The custom-formula case needs the j delimiter
  // because its text contains a bracket followed by a quote, which would end a plain raw string.
  const std::vector<Case> cases = {
      {"literal list stays quoted, operator of a list dropped",
       R"(<dataValidation type="list" operator="between" allowBlank="1" showInputMessage="1" showErrorMessage="1" sqref="A1"><formula1>"Yes,No &amp; maybe"</formula1></dataValidation>)",
       R"({"type":"list","formula1":"\"Yes,No & maybe\"","ranges":[)" + kA1 +
           R"(],"allowBlank":true,"showInputMessage":true,"showErrorMessage":true,"showDropDown":false,"errorStyle":"stop"})"},
      {"list from a reference, CDATA body",
       R"(<dataValidation type="list" sqref="A1"><formula1><![CDATA[$E$1:$E$4]]></formula1></dataValidation>)",
       R"({"type":"list","formula1":"$E$1:$E$4","ranges":[)" + kA1 + "]," + kFlagsOff + "}"},
      {"whole number without operator is between",
       R"(<dataValidation type="whole" sqref="A1"><formula1>1</formula1><formula2> 10 </formula2></dataValidation>)",
       R"({"type":"whole","operator":"between","formula1":"1","formula2":"10","ranges":[)" + kA1 + "]," + kFlagsOff + "}"},
      {"decimal with one bound, empty second formula left out",
       R"(<dataValidation type="decimal" operator="greaterThan" sqref="A1"><formula1>0.5</formula1><formula2/></dataValidation>)",
       R"({"type":"decimal","operator":"greaterThan","formula1":"0.5","ranges":[)" + kA1 + "]," + kFlagsOff + "}"},
      {"date not between two cells",
       R"(<dataValidation type="date" operator="notBetween" sqref="A1"><formula1>$I$1</formula1><formula2>$I$2</formula2></dataValidation>)",
       R"({"type":"date","operator":"notBetween","formula1":"$I$1","formula2":"$I$2","ranges":[)" + kA1 + "]," + kFlagsOff + "}"},
      {"time and text length",
       R"(<dataValidation type="time" operator="lessThanOrEqual" sqref="A1"><formula1>0.75</formula1></dataValidation>)"
       R"(<dataValidation type="textLength" operator="notEqual" sqref="A1"><formula1>3</formula1></dataValidation>)",
       R"([{"type":"time","operator":"lessThanOrEqual","formula1":"0.75","ranges":[)" + kA1 + "]," + kFlagsOff +
           R"(},{"type":"textLength","operator":"notEqual","formula1":"3","ranges":[)" + kA1 + "]," + kFlagsOff + "}]"},
      {"custom formula, entities decoded, no operator",
       R"(<dataValidation type="custom" operator="equal" sqref="A1"><formula1>AND(A1&gt;0,A1&lt;&quot;z&quot;)</formula1></dataValidation>)",
       R"j({"type":"custom","formula1":"AND(A1>0,A1<\"z\")","ranges":[)j" + kA1 + "]," + kFlagsOff + "}"},
      {"error style, messages with their spacing and escapes; true spelled out, 0 is off",
       R"(<dataValidation type="whole" operator="equal" allowBlank="true" showInputMessage="0" showErrorMessage="1" )"
       R"(errorStyle="warning" errorTitle="Out of range" error=" Only 2_x000A_please" promptTitle="" prompt="Type &quot;2&quot;" sqref="A1">)"
       R"(<formula1>2</formula1></dataValidation>)",
       R"({"type":"whole","operator":"equal","formula1":"2","ranges":[)" + kA1 +
           R"(],"allowBlank":true,"showInputMessage":false,"showErrorMessage":true,"showDropDown":false,"errorStyle":"warning",)"
           R"("errorTitle":"Out of range","error":" Only 2\nplease","promptText":"Type \"2\""})"},
      {"information style; an unknown style reads as stop",
       R"(<dataValidation type="list" errorStyle="information" sqref="A1"><formula1>a</formula1></dataValidation>)"
       R"(<dataValidation type="list" errorStyle="loud" sqref="A1"><formula1>b</formula1></dataValidation>)",
       R"([{"type":"list","formula1":"a","ranges":[)" + kA1 +
           R"(],"allowBlank":false,"showInputMessage":false,"showErrorMessage":false,"showDropDown":false,"errorStyle":"information"},)"
           R"({"type":"list","formula1":"b","ranges":[)" + kA1 + "]," + kFlagsOff + "}]"},
      {"several ranges: corners ordered, unreadable parts and parts past the sheet's end dropped",
       R"(<dataValidation type="list" sqref="A1:B2  zz C3&#10;D5:C4 $A$1 XFE1 A1048577"><formula1>x</formula1></dataValidation>)",
       R"({"type":"list","formula1":"x","ranges":[{"startRow":0,"endRow":1,"startColumn":0,"endColumn":1},)"
       R"({"startRow":2,"endRow":2,"startColumn":2,"endColumn":2},{"startRow":3,"endRow":4,"startColumn":2,"endColumn":3}],)" +
           kFlagsOff + "}"},
      {"type none checks nothing but keeps its messages: the component's any",
       R"(<dataValidation type="none" showInputMessage="1" prompt="Hi" sqref="A1"><formula1>1</formula1></dataValidation>)",
       R"({"type":"any","ranges":[)" + kA1 + R"(],"allowBlank":false,"showInputMessage":true,"showErrorMessage":false,"showDropDown":false,"errorStyle":"stop","promptText":"Hi"})"},
      {"no type is none", R"(<dataValidation sqref="A1"/>)", R"({"type":"any","ranges":[)" + kA1 + "]," + kFlagsOff + "}"},
      {"kind the program does not check", R"(<dataValidation type="listMultiple" sqref="A1"><formula1>1</formula1></dataValidation>)", ""},
      {"unknown operator", R"(<dataValidation type="whole" operator="near" sqref="A1"><formula1>1</formula1></dataValidation>)", ""},
      {"list without a formula", R"(<dataValidation type="list" sqref="A1"/>)", ""},
      {"blank formula", R"(<dataValidation type="custom" sqref="A1"><formula1>  </formula1></dataValidation>)", ""},
      {"between without its second bound",
       R"(<dataValidation type="decimal" sqref="A1"><formula1>1</formula1><formula2></formula2></dataValidation>)", ""},
      {"no sqref", R"(<dataValidation type="list"><formula1>x</formula1></dataValidation>)", ""},
      {"sqref with nothing readable", R"(<dataValidation type="list" sqref="nowhere A0 XFE1"><formula1>x</formula1></dataValidation>)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected = c.expected;
    // rulesOf always gives a list, so a lone rule gets its brackets here. An empty expectation
    // stays empty, because a workbook whose only rule was skipped has no entry at all.
    if (!expected.empty() && expected[0] == '{') expected = "[" + expected + "]";
    EXPECT_EQ(rulesOf(oneSheet(validationsBlock(c.element))), expected);
  }
}

// A bad rule costs only itself: its neighbours in the same element are kept, in order.
TEST(XlsxReadValidations, BadRulesAmongGoodOnes) {
  // The second rule has no operator, which reads as between and therefore needs a second formula;
  // the fourth child has no readable range. An element of another name sits among them and must
  // not end the reading.
  const std::string rules = rulesOf(oneSheet(validationsBlock(
      R"(<dataValidation type="list" sqref="A1"><formula1>first</formula1></dataValidation>)"
      R"(<dataValidation type="whole" sqref="A1"><formula1>1</formula1></dataValidation>)"
      R"(<other/><dataValidation type="list" sqref="bad"><formula1>x</formula1></dataValidation>)"
      R"(<dataValidation type="list" sqref="B2"><formula1>last</formula1></dataValidation>)")));
  EXPECT_NE(rules.find("first"), std::string::npos);
  EXPECT_NE(rules.find("last"), std::string::npos);
  // Both texts are known to be present by now, so this compares two real positions and shows that
  // document order is kept.
  EXPECT_LT(rules.find("first"), rules.find("last"));
  EXPECT_EQ(rules.find("whole"), std::string::npos);
  // The quotes belong to the search, so only a formula that is exactly x would match and not some
  // other x in the text.
  EXPECT_EQ(rules.find("\"x\""), std::string::npos);
}

// Two spellings of the same feature: the main elements under a namespace prefix, and the extension
// elements with their nested formulas and ranges. Both must end up as the same kind of record.
TEST(XlsxReadValidations, PrefixedElementsAndTheExtensionForm) {
  // The self-closed second formula has a space before its slash and counts as empty, so the
  // expected rule has no formula2.
  const std::string prefixed = std::string("<x:worksheet xmlns:x=\"") + kMainNs + "\"><x:sheetData/>" +
                               R"(<x:dataValidations count="1"><x:dataValidation type="list" allowBlank="1" sqref="B2">)"
                               R"(<x:formula1>"a,b"</x:formula1><x:formula2 /></x:dataValidation></x:dataValidations></x:worksheet>)";
  EXPECT_EQ(rulesOf(oneSheet("", {{"xl/worksheets/sheet1.xml", prefixed}})),
            R"([{"type":"list","formula1":"\"a,b\"","ranges":[{"startRow":1,"endRow":1,"startColumn":1,"endColumn":1}],)"
            R"("allowBlank":true,"showInputMessage":false,"showErrorMessage":false,"showDropDown":false,"errorStyle":"stop"}])");

  // The main element first, then the extension's rules; an extension rule without a range is dropped.
  const std::string extension =
      std::string("<sheetData/>") +
      R"(<dataValidations count="1"><dataValidation type="list" sqref="B2"><formula1>$E$1:$E$4</formula1></dataValidation></dataValidations>)" +
      "<extLst><ext uri=\"{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}\" xmlns:x14=\"" + kX14Ns + "\">" +
      "<x14:dataValidations count=\"3\" xmlns:xm=\"" + kXmNs + "\">" +
      R"(<x14:dataValidation type="list" showErrorMessage="1"><x14:formula1><xm:f>Values!$A$1:$A$4</xm:f></x14:formula1>)"
      R"(<xm:sqref>A2 C1:C3</xm:sqref></x14:dataValidation>)"
      R"(<x14:dataValidation type="decimal" operator="between"><x14:formula1><xm:f>Limits!A1</xm:f></x14:formula1>)"
      R"(<x14:formula2><xm:f>Limits!&amp;B1</xm:f></x14:formula2><xm:sqref>D4</xm:sqref></x14:dataValidation>)"
      R"(<x14:dataValidation type="list"><x14:formula1><xm:f>Values!A1</xm:f></x14:formula1></x14:dataValidation>)"
      "</x14:dataValidations></ext></extLst>";
  // Three rules are left in one list: the main one, then two from the extension. A2 C1:C3 becomes
  // row 1 in column 0 and rows 0 to 2 in column 2. The entity in the second bound is decoded to
  // "Limits!&B1", and the last extension rule is gone because it has no xm:sqref child.
  EXPECT_EQ(rulesOf(oneSheet(extension)),
            R"([{"type":"list","formula1":"$E$1:$E$4","ranges":[{"startRow":1,"endRow":1,"startColumn":1,"endColumn":1}],)" +
                kFlagsOff +
                R"(},{"type":"list","formula1":"Values!$A$1:$A$4","ranges":[{"startRow":1,"endRow":1,"startColumn":0,"endColumn":0},)"
                R"({"startRow":0,"endRow":2,"startColumn":2,"endColumn":2}],)"
                R"("allowBlank":false,"showInputMessage":false,"showErrorMessage":true,"showDropDown":false,"errorStyle":"stop"},)"
                R"({"type":"decimal","operator":"between","formula1":"Limits!A1","formula2":"Limits!&B1",)"
                R"("ranges":[{"startRow":3,"endRow":3,"startColumn":3,"endColumn":3}],)" +
                kFlagsOff + "}]");
}

// Shows the entry's place among the other resources and how the rules are split by sheet. The
// middle sheet has no validations, so a mix-up between sheet position and entry position would be
// noticed.
TEST(XlsxReadValidations, ResourcesEntryBySheet) {
  // The same rule text is used three times, twice within one sheet, so equal content must neither
  // merge rules nor give them the same uid.
  const std::string list = R"(<dataValidation type="list" sqref="A1"><formula1>x</formula1></dataValidation>)";
  Parts parts = {
      {"xl/workbook.xml", workbookXml("<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>"
                                      "<sheet name=\"Three\" sheetId=\"3\" r:id=\"rId3\"/>")},
      {"xl/_rels/workbook.xml.rels",
       relsXml({{"rId1", "worksheets/sheet1.xml"}, {"rId2", "worksheets/sheet2.xml"}, {"rId3", "worksheets/sheet3.xml"}})},
      {"xl/worksheets/sheet1.xml",
       worksheetXml(R"(<sheetData/><autoFilter ref="A1:B4"/><conditionalFormatting sqref="A1">)"
                    R"(<cfRule type="cellIs" priority="1" operator="equal"><formula>1</formula></cfRule></conditionalFormatting>)" +
                    validationsBlock(list + list))},
      {"xl/worksheets/sheet2.xml", worksheetXml("<sheetData/>")},
      {"xl/worksheets/sheet3.xml", worksheetXml("<sheetData/>" + validationsBlock(list))},
  };
  const rapidjson::Document doc = importParts(parts);
  ASSERT_TRUE(doc.HasMember("resources"));
  std::vector<std::string> names;
  for (const auto& entry : doc["resources"].GetArray()) names.push_back(entry["name"].GetString());
  // The order is fixed as filters, conditional formats, validations, although sheet three adds
  // validations alone.
  EXPECT_EQ(names, (std::vector<std::string>{"SHEET_FILTER_PLUGIN", "SHEET_CONDITIONAL_FORMATTING_PLUGIN", kValidations}));

  const rapidjson::Document data = resourceData(doc, kValidations);
  ASSERT_TRUE(data.IsObject());
  // Keys are looked up through the sheet order, as the ids are set by the import and not by the
  // sheetId attributes.
  const auto& order = doc["sheetOrder"];
  // Only sheets with at least one kept rule get a key: the first and the third.
  EXPECT_EQ(data.MemberCount(), 2u);
  ASSERT_TRUE(data.HasMember(order[0].GetString()));
  EXPECT_FALSE(data.HasMember(order[1].GetString()));
  ASSERT_TRUE(data.HasMember(order[2].GetString()));
  EXPECT_EQ(data[order[0].GetString()].Size(), 2u);
  EXPECT_EQ(data[order[2].GetString()].Size(), 1u);
  std::set<std::string> uids;
  for (const rapidjson::Value* rule : allRules(doc, data)) uids.insert((*rule)["uid"].GetString());
  // Two rules from the first sheet and one from the third, all with different uids. The set would
  // be smaller if uids were unique only within a sheet.
  EXPECT_EQ(uids.size(), 3u);

  // Validations alone still make the resources list.
  const rapidjson::Document only = importParts(oneSheet(validationsBlock(list)));
  ASSERT_TRUE(only.HasMember("resources"));
  EXPECT_EQ(only["resources"].Size(), 1u);
  EXPECT_EQ(std::string(only["resources"][0]["name"].GetString()), kValidations);
}

TEST(XlsxReadValidations, ManyRulesAndTheRangeLimit) {
  // Thousands of one-cell rules, as files with a rule per cell have: all kept, every uid distinct.
  std::string many;
  // Rows count from 1 here because the number goes straight into an A1 reference; A0 would be
  // unreadable and its rule dropped.
  for (int row = 1; row <= 5000; ++row) {
    many += R"(<dataValidation type="whole" operator="greaterThan" sqref="A)" + std::to_string(row) + R"("><formula1>0</formula1></dataValidation>)";
  }
  {
    const rapidjson::Document doc = importParts(oneSheet(validationsBlock(many)));
    const rapidjson::Document data = resourceData(doc, kValidations);
    std::set<std::string> uids;
    for (const rapidjson::Value* rule : allRules(doc, data)) uids.insert((*rule)["uid"].GetString());
    // The set size checks two things at once: a lost rule or a repeated uid would each make it
    // smaller than 5000.
    EXPECT_EQ(uids.size(), 5000u);
  }

  // A rule that would pass the sheet's range limit is dropped; a later one that fits is kept.
  const std::size_t limit = xlsxread::maxValidationRangesPerSheet();
  // The limit is asked from the reader rather than written here, so the test follows when it
  // changes.
  std::string sqref;
  // Builds limit - 1 ranges, leaving room for exactly one more. Writing i + 1 < limit instead of i
  // < limit - 1 avoids wrapping below zero in unsigned arithmetic.
  for (std::size_t i = 0; i + 1 < limit; ++i) {
    if (!sqref.empty()) sqref += ' ';
    // Fills columns of 1000 rows, with both numbers counted from zero. For example, i = 2345 gives
    // row 345 and column 2, which is C346, so no cell repeats.
    appendA1Ref(sqref, static_cast<long long>(i % 1000), static_cast<long long>(i / 1000));
  }
  // After the big rule one place is free. The rule with two ranges would bring the total to limit
  // + 1 and is dropped as a whole, not shortened to its first range; the last rule has one range
  // and just fits.
  const std::string rules = R"(<dataValidation type="list" sqref=")" + sqref + R"("><formula1>big</formula1></dataValidation>)"
                            R"(<dataValidation type="list" sqref="Z1 Z2"><formula1>two</formula1></dataValidation>)"
                            R"(<dataValidation type="list" sqref="Z3"><formula1>one</formula1></dataValidation>)";
  const rapidjson::Document doc = importParts(oneSheet(validationsBlock(rules)));
  const rapidjson::Document data = resourceData(doc, kValidations);
  std::vector<std::string> kept;
  std::size_t ranges = 0;
  for (const rapidjson::Value* rule : allRules(doc, data)) {
    kept.push_back((*rule)["formula1"].GetString());
    // Adds up the ranges of the kept rules, since the limit counts ranges and not rules.
    ranges += (*rule)["ranges"].Size();
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"big", "one"}));
  // Reaching the limit exactly shows that the dropped rule used up none of it and that a full
  // sheet is still allowed.
  EXPECT_EQ(ranges, limit);
}

// What the save does with the entry: each rule of a written kind with a range becomes one entry of the
// sheet's `dataValidations`, its ranges as range texts joined by a space.
std::string entriesFromRules(const rapidjson::Value& rules) {
  // Works on one sheet's rule array and returns a JSON array as text, "[]" when there are no
  // rules. The operator, the error style and the messages are not carried over, so rules that
  // depend on them would not survive this path unchanged.
  std::string json = "[";
  for (const auto& rule : rules.GetArray()) {
    // The text is longer than its opening bracket only once an entry has been added, so the comma
    // falls between entries and never in front.
    if (json.size() > 1) json += ',';
    rapidjson::Document entry(rapidjson::kObjectType);
    auto& alloc = entry.GetAllocator();
    // RapidJSON moves values on plain assignment, so a copy is made with the entry's allocator to
    // leave the rule as it was.
    entry.AddMember("type", rapidjson::Value(rule["type"], alloc), alloc);
    std::string sqref;
    for (const auto& range : rule["ranges"].GetArray()) {
      if (!sqref.empty()) sqref += ' ';
      appendA1Ref(sqref, range["startRow"].GetInt64(), range["startColumn"].GetInt64());
      // Both corners are always written, so a single cell leaves here as C3:C3. The round trip
      // expects a plain C3 in the written sheet, which means the writer shortens it.
      sqref += ':';
      appendA1Ref(sqref, range["endRow"].GetInt64(), range["endColumn"].GetInt64());
    }
    entry.AddMember("sqref", rapidjson::Value(sqref.c_str(), alloc), alloc);
    // Members are copied in this order when the rule has them; a list rule has no formula2, so its
    // entry has none either.
    for (const char* key : {"allowBlank", "showInputMessage", "showErrorMessage", "formula1", "formula2"}) {
      // StringRef stores the key without copying it, which is sound because the keys are string
      // literals.
      if (rule.HasMember(key)) entry.AddMember(rapidjson::StringRef(key), rapidjson::Value(rule[key], alloc), alloc);
    }
    json += jsonText(entry);
  }
  return json + "]";
}

// Import, the save's conversion and the writer are run in turn, and the resulting element must
// equal the input character for character. The input therefore has to follow the writer's habits
// in attribute order, in leaving out flags that are off and in using CDATA for a formula with
// comparison signs.
TEST(XlsxReadValidations, RoundTripThroughTheWriter) {
  // Written as the writer writes: opening and saving gives the same element back.
  const std::string original =
      R"(<dataValidations count="4">)"
      R"(<dataValidation type="list" allowBlank="1" showInputMessage="1" showErrorMessage="1" sqref="A1:A9 C3"><formula1>"Apples,Bananas"</formula1></dataValidation>)"
      R"(<dataValidation type="decimal" sqref="B2"><formula1>0.5</formula1><formula2>9</formula2></dataValidation>)"
      R"(<dataValidation type="custom" showErrorMessage="1" sqref="D1:E4"><formula1><![CDATA[AND(D1>0,D1<10)]]></formula1></dataValidation>)"
      R"(<dataValidation type="list" showErrorMessage="1" sqref="F1:F3"><formula1>Other!$A$1:$A$3</formula1></dataValidation>)"
      R"(</dataValidations>)";
  // The decimal rule has no operator attribute. It reads as between, and since the conversion does
  // not pass the operator on, it is written without one again.
  const std::vector<std::uint8_t> bytes = makeArchive(oneSheet("<sheetData/>" + original));
  rapidjson::Document snapshot;
  const std::string json = importXlsx(bytes, "Book.xlsx");
  snapshot.Parse(json.data(), json.size());
  ASSERT_FALSE(snapshot.HasParseError());
  const rapidjson::Document data = resourceData(snapshot, kValidations);
  ASSERT_TRUE(data.IsObject());

  const std::string sheetId = snapshot["sheetOrder"][0].GetString();
  // Shares the snapshot's allocator, so the parsed values live in the memory of the document they
  // are about to join.
  rapidjson::Document entries(&snapshot.GetAllocator());
  entries.Parse(entriesFromRules(data[sheetId.c_str()]).c_str());
  // AddMember does not look for an existing name. This relies on the import leaving no such list
  // on the sheet, or there would be two members with the same key.
  snapshot["sheets"][sheetId.c_str()].AddMember("dataValidations", rapidjson::Value(entries, snapshot.GetAllocator()),
                                                snapshot.GetAllocator());

  // The snapshot goes back to text because the writer takes JSON, and only the first sheet's part
  // is taken out of the archive it builds.
  const std::string written = testing::partText(buildXlsx(jsonText(snapshot)), "xl/worksheets/sheet1.xml");
  // The helper returns what lies between the two markers, so both are put back before the
  // comparison. Because the first marker has no closing bracket, the count attribute is compared
  // too.
  EXPECT_EQ("<dataValidations" + testing::between(written, "<dataValidations", "</dataValidations>") + "</dataValidations>",
            original);
}

// Runs the reader on complete workbooks and checks how many rules it finds, plus one formula as a
// sign that the content was read and not just counted.
TEST(XlsxReadValidations, CorpusWorkbooksKeepTheirRules) {
  namespace fs = std::filesystem;
  // The two literals are joined at compile time, so the macro has to expand to a string literal.
  const fs::path corpus = TOVALS_SHARED_DIR "/corpus/xlsx";
  struct Case {
    const char* file;
    std::size_t rules;
    // Compared with the stored text as it stands: the leading equals sign of "=YesNo" and the
    // quotes around a literal list are kept.
    const char* someFormula;  // a formula1 one of the rules must carry
  };
  const Case cases[] = {
      {"cx__DataValidation.xlsx", 45, "=YesNo"},
      {"cx__ValidationWithSheetReference.xlsx", 2, "ValuesSheet!$A$1:$A$4"},
      {"poi__ConditionalFormattingSamples.xlsx", 3, "\"Dairy,Produce,Grain\""},
      {"poi__DataValidationEvaluations.xlsx", 17, "36161"},
      {"poi__StructuredRefs-lots-with-lookups.xlsx", 7, "pr_list"},
  };
  std::size_t read = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(corpus / c.file, std::ios::binary);
    // A file that is not there is passed over without a failure, so the folder may be incomplete;
    // a file that opens has to meet its expectations.
    if (!in) continue;
    ++read;
    // The braces make this an object built from an iterator pair; with round brackets the line
    // could be parsed as a function declaration.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string json = importXlsx(bytes, c.file);
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    ASSERT_FALSE(doc.HasParseError());
    const rapidjson::Document data = resourceData(doc, kValidations);
    const std::vector<const rapidjson::Value*> rules = allRules(doc, data);
    // The count covers the rules of all sheets in the workbook, not of the first one alone.
    EXPECT_EQ(rules.size(), c.rules);
    bool found = false;
    for (const rapidjson::Value* rule : rules) {
      EXPECT_GT((*rule)["ranges"].Size(), 0u);
      // The member is read without a check, so each rule in the listed workbooks must have a
      // formula1. A workbook with message-only rules, which have none, could not simply be added
      // to the table.
      if (std::string((*rule)["formula1"].GetString()) == c.someFormula) found = true;
    }
    EXPECT_TRUE(found) << c.someFormula;
  }
  // Without a single readable file the loop has checked nothing, so the test reports itself as
  // skipped rather than passed.
  if (read == 0) GTEST_SKIP() << "no corpus at " << corpus;
}

}  // namespace
}  // namespace tovals::readtest
