// Conditional formats of every kind read from a worksheet, written back and read again: the record a
// rule reads into, the rule the writer makes of it, and that the second reading equals the first.
// Damaged rules are kept where they can be written valid and skipped where not.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "xlsx_read_features_support.h"
#include "xlsx_write_test_support.h"

namespace tovals::readtest {
namespace {

const std::string kStyles = std::string("<styleSheet xmlns=\"") + kMainNs +
                            "\"><dxfs count=\"2\">"
                            "<dxf><font><b/><color rgb=\"FF9C5700\"/></font>"
                            "<fill><patternFill><bgColor rgb=\"FFFFEB9C\"/></patternFill></fill></dxf>"
                            "<dxf><font><color theme=\"5\"/></font><numFmt numFmtId=\"164\" formatCode=\"0.0&quot;%&quot;\"/>"
                            "<border><left style=\"thin\"><color rgb=\"FF000000\"/></left></border></dxf>"
                            "</dxfs></styleSheet>";

constexpr const char* kX14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
constexpr const char* kXm = "http://schemas.microsoft.com/office/excel/2006/main";

std::string block(const std::string& sqref, const std::string& rules) {
  return "<conditionalFormatting sqref=\"" + sqref + "\">" + rules + "</conditionalFormatting>";
}

std::string extensionList(const std::string& x14Blocks) {
  return std::string("<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" xmlns:x14=\"") + kX14 +
         "\"><x14:conditionalFormattings>" + x14Blocks + "</x14:conditionalFormattings></ext></extLst>";
}

std::string x14Block(const std::string& sqref, const std::string& rule) {
  return std::string("<x14:conditionalFormatting xmlns:xm=\"") + kXm + "\">" + rule + "<xm:sqref>" + sqref +
         "</xm:sqref></x14:conditionalFormatting>";
}

std::string rulesOf(const rapidjson::Document& doc) {
  const rapidjson::Value& sheet = firstSheet(doc);
  return sheet.HasMember("conditionalFormatting") ? jsonText(sheet["conditionalFormatting"]) : "";
}

std::string bodiesOf(const rapidjson::Document& doc) {
  const rapidjson::Value& sheet = firstSheet(doc);
  if (!sheet.HasMember("conditionalFormatting")) return "";
  std::string out;
  for (const auto& rule : sheet["conditionalFormatting"].GetArray()) out += jsonText(rule["rule"]) + "\n";
  return out;
}

// Written by the engine and read again: the workbook the first reading gave, as the save writes it.
rapidjson::Document roundTrip(const rapidjson::Document& first, std::vector<std::uint8_t>* package = nullptr) {
  const std::string json = jsonText(first);
  std::vector<std::uint8_t> bytes = buildXlsx(json);
  if (package) *package = bytes;
  const std::string again = importXlsx(bytes, "Again.xlsx");
  rapidjson::Document doc;
  doc.Parse(again.data(), again.size());
  EXPECT_FALSE(doc.HasParseError());
  return doc;
}

#ifndef __EMSCRIPTEN__
constexpr const char* kChecker = TOVALS_SHARED_DIR "/tools/ooxml_check.py";

// 0 when the package passes the package and schema check (extensions resolved with --mce); -1 when the
// checker cannot run here.
int schemaStatus(const std::vector<std::uint8_t>& package, const std::string& name) {
  if (!std::ifstream(kChecker).good() ||
      std::system("command -v python3 >/dev/null 2>&1 && command -v xmllint >/dev/null 2>&1") != 0) {
    return -1;
  }
  const std::string path = ::testing::TempDir() + "tovals_rules_" + std::to_string(getpid()) + "_" + name + ".xlsx";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
  }
  const int status = std::system(("python3 " + std::string(kChecker) + " --quiet --mce '" + path + "'").c_str());
  std::remove(path.c_str());
  return status;
}
#endif

struct Case {
  const char* name;
  std::string children;  // worksheet children after <sheetData/>
  std::string expected;  // the bodies of the rules read, one a line; "" = none kept
};

const std::vector<Case>& ruleCases() {
  static const std::vector<Case> cases = {
      {"an expression with its differential format",
       block("B2:B9", R"(<cfRule type="expression" dxfId="0" priority="1"><formula>MOD(ROW(),2)=0</formula></cfRule>)"),
       R"({"type":"expression","formula":"MOD(ROW(),2)=0","style":{"bg":"FFFFEB9C","font":"FF9C5700","bold":true},)"
       R"("dxf":"<font><b/><color rgb=\"FF9C5700\"/></font><fill><patternFill><bgColor rgb=\"FFFFEB9C\"/></patternFill></fill>"})"
       "\n"},
      {"a format with a theme colour, a number format and a border is kept whole",
       block("A1:A4", R"(<cfRule type="cellIs" dxfId="1" priority="1" operator="greaterThan"><formula>$B$1</formula></cfRule>)"),
       R"({"type":"cellIs","operator":"greaterThan","value":"$B$1","dxf":"<font><color theme=\"5\"/></font>)"
       R"(<numFmt numFmtId=\"164\" formatCode=\"0.0&quot;%&quot;\"/><border><left style=\"thin\"><color rgb=\"FF000000\"/></left></border>"})"
       "\n"},
      {"between with a reference keeps the reference",
       block("A1:A4", R"(<cfRule type="cellIs" priority="1" operator="between"><formula>1</formula><formula>$C$1</formula></cfRule>)"),
       R"({"type":"cellIs","operator":"between","value":[1,"$C$1"]})" "\n"},
      {"top and bottom, by count and by percent",
       block("A1:A9", R"(<cfRule type="top10" priority="1" rank="3"/><cfRule type="top10" priority="2" percent="1" bottom="1" rank="20"/>)"),
       R"({"type":"top10","rank":3,"percent":false,"bottom":false})" "\n"
       R"({"type":"top10","rank":20,"percent":true,"bottom":true})" "\n"},
      {"above average with equal and a deviation form",
       block("A1:A9", R"(<cfRule type="aboveAverage" priority="1" aboveAverage="0" equalAverage="1"/><cfRule type="aboveAverage" priority="2" stdDev="2"/>)"),
       R"({"type":"aboveAverage","aboveAverage":false,"equalAverage":true})" "\n"
       R"({"type":"aboveAverage","aboveAverage":true,"equalAverage":false,"stdDev":2})" "\n"},
      {"the four text operators",
       block("C3:C9", R"(<cfRule type="containsText" priority="1" operator="containsText" text="late"><formula>NOT(ISERROR(SEARCH("late",C3)))</formula></cfRule>)"
                      R"(<cfRule type="notContainsText" priority="2" operator="notContains" text="a&amp;b"><formula>ISERROR(SEARCH("a&amp;b",C3))</formula></cfRule>)"
                      R"(<cfRule type="beginsWith" priority="3" operator="beginsWith" text="x"><formula>LEFT(C3,LEN("x"))="x"</formula></cfRule>)"
                      R"(<cfRule type="endsWith" priority="4" operator="endsWith" text="y"><formula>RIGHT(C3,LEN("y"))="y"</formula></cfRule>)"),
       R"j({"type":"text","operator":"contains","text":"late","formula":"NOT(ISERROR(SEARCH(\"late\",C3)))"})j" "\n"
       R"j({"type":"text","operator":"notContains","text":"a&b","formula":"ISERROR(SEARCH(\"a&b\",C3))"})j" "\n"
       R"({"type":"text","operator":"beginsWith","text":"x","formula":"LEFT(C3,LEN(\"x\"))=\"x\""})" "\n"
       R"j({"type":"text","operator":"endsWith","text":"y","formula":"RIGHT(C3,LEN(\"y\"))=\"y\""})j" "\n"},
      {"blanks, errors, duplicates and uniques",
       block("A1:A9", R"(<cfRule type="containsBlanks" priority="1"><formula>LEN(TRIM(A1))=0</formula></cfRule>)"
                      R"(<cfRule type="notContainsBlanks" priority="2"><formula>LEN(TRIM(A1))&gt;0</formula></cfRule><cfRule type="containsErrors" priority="3"><formula>ISERROR(A1)</formula></cfRule>)"
                      R"(<cfRule type="notContainsErrors" priority="4"><formula>NOT(ISERROR(A1))</formula></cfRule><cfRule type="duplicateValues" dxfId="0" priority="5"/>)"
                      R"(<cfRule type="uniqueValues" priority="6"/>)"),
       R"({"type":"containsBlanks","formula":"LEN(TRIM(A1))=0"})" "\n"
       R"({"type":"notContainsBlanks","formula":"LEN(TRIM(A1))>0"})" "\n" R"j({"type":"containsErrors","formula":"ISERROR(A1)"})j" "\n"
       R"j({"type":"notContainsErrors","formula":"NOT(ISERROR(A1))"})j" "\n"
       R"({"type":"duplicateValues","style":{"bg":"FFFFEB9C","font":"FF9C5700","bold":true},)"
       R"("dxf":"<font><b/><color rgb=\"FF9C5700\"/></font><fill><patternFill><bgColor rgb=\"FFFFEB9C\"/></patternFill></fill>"})" "\n"
       R"({"type":"uniqueValues"})" "\n"},
      {"time periods",
       block("D1:D9", R"(<cfRule type="timePeriod" priority="1" timePeriod="last7Days"><formula>AND(TODAY()-FLOOR(D1,1)&lt;=6,FLOOR(D1,1)&lt;=TODAY())</formula></cfRule>)"
                      R"(<cfRule type="timePeriod" priority="2" timePeriod="nextMonth"/>)"),
       R"j({"type":"timePeriod","timePeriod":"last7Days","formula":"AND(TODAY()-FLOOR(D1,1)<=6,FLOOR(D1,1)<=TODAY())"})j" "\n"
       R"({"type":"timePeriod","timePeriod":"nextMonth"})" "\n"},
      {"a three-colour scale keeps its percentile middle stop",
       block("A1:A9", R"(<cfRule type="colorScale" priority="1"><colorScale><cfvo type="min"/><cfvo type="percentile" val="50"/><cfvo type="max"/>)"
                      R"(<color rgb="FFF8696B"/><color rgb="FFFFEB84"/><color rgb="FF63BE7B"/></colorScale></cfRule>)"),
       R"({"type":"colorScale","config":[{"index":0,"color":"FFF8696B","value":{"type":"min"}},)"
       R"({"index":1,"color":"FFFFEB84","value":{"type":"percentile","value":50}},{"index":2,"color":"FF63BE7B","value":{"type":"max"}}]})" "\n"},
      {"a colour scale from formulas",
       block("A1:A9", R"(<cfRule type="colorScale" priority="1"><colorScale><cfvo type="formula" val="$B$1"/><cfvo type="num" val="$B$2"/>)"
                      R"(<color rgb="FF000000"/><color rgb="FFFFFFFF"/></colorScale></cfRule>)"),
       R"({"type":"colorScale","config":[{"index":0,"color":"FF000000","value":{"type":"formula","value":"$B$1"}},)"
       R"({"index":1,"color":"FFFFFFFF","value":{"type":"num","value":"$B$2"}}]})" "\n"},
      {"icon sets with their thresholds",
       block("E1:E9", R"(<cfRule type="iconSet" priority="1"><iconSet iconSet="3Arrows" showValue="0" reverse="1"><cfvo type="percent" val="0"/>)"
                      R"(<cfvo type="percent" val="33"/><cfvo type="num" val="70" gte="0"/></iconSet></cfRule>)"
                      R"(<cfRule type="iconSet" priority="2"><iconSet><cfvo type="percent" val="0"/><cfvo type="percentile" val="50"/></iconSet></cfRule>)"),
       R"({"type":"iconSet","iconSet":"3Arrows","isShowValue":false,"reverse":true,"percent":true,"config":[)"
       R"({"value":{"type":"percent","value":0},"gte":true},{"value":{"type":"percent","value":33},"gte":true},{"value":{"type":"num","value":70},"gte":false}]})" "\n"
       R"({"type":"iconSet","iconSet":"3TrafficLights1","isShowValue":true,"reverse":false,"percent":true,"config":[)"
       R"({"value":{"type":"percent","value":0},"gte":true},{"value":{"type":"percentile","value":50},"gte":true}]})" "\n"},
      {"a data bar with its 2009 extension: flat, with a negative colour",
       block("F1:F9", R"(<cfRule type="dataBar" priority="1"><dataBar><cfvo type="min"/><cfvo type="max"/><color rgb="FF638EC6"/></dataBar>)"
                      R"(<extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" xmlns:x14=")" + std::string(kX14) +
                      R"("><x14:id>{AAAA0000-0000-0000-0000-000000000001}</x14:id></ext></extLst></cfRule>)") +
           extensionList(x14Block("F1:F9", R"(<x14:cfRule type="dataBar" id="{AAAA0000-0000-0000-0000-000000000001}"><x14:dataBar minLength="0" maxLength="100" gradient="0">)"
                                            R"(<x14:cfvo type="autoMin"/><x14:cfvo type="autoMax"/><x14:negativeFillColor rgb="FFFF0000"/><x14:axisColor rgb="FF000000"/></x14:dataBar></x14:cfRule>)")),
       R"({"type":"dataBar","isShowValue":true,"config":{"min":{"type":"min"},"max":{"type":"max"},"isGradient":false,)"
       R"("positiveColor":"FF638EC6","nativeColor":"FFFF0000"},"x14":"<x14:cfRule type=\"dataBar\" id=\"{AAAA0000-0000-0000-0000-000000000001}\">)"
       R"(<x14:dataBar minLength=\"0\" maxLength=\"100\" gradient=\"0\"><x14:cfvo type=\"autoMin\"/><x14:cfvo type=\"autoMax\"/>)"
       R"(<x14:negativeFillColor rgb=\"FFFF0000\"/><x14:axisColor rgb=\"FF000000\"/></x14:dataBar></x14:cfRule>"})" "\n"},
      {"an icon set only in the extension (an id no main rule names) becomes a rule of its own",
       extensionList(x14Block("G1:G5", R"(<x14:cfRule type="iconSet" priority="3" id="{BBBB0000-0000-0000-0000-000000000002}"><x14:iconSet iconSet="3Stars">)"
                                        R"(<x14:cfvo type="percent"><xm:f>0</xm:f></x14:cfvo><x14:cfvo type="percent"><xm:f>50</xm:f></x14:cfvo></x14:iconSet></x14:cfRule>)")),
       R"({"type":"iconSet","iconSet":"3Stars","isShowValue":true,"reverse":false,"percent":true,"config":[)"
       R"({"value":{"type":"percent","value":0},"gte":true},{"value":{"type":"percent","value":50},"gte":true}],)"
       R"("x14":"<x14:cfRule type=\"iconSet\" priority=\"3\" id=\"{BBBB0000-0000-0000-0000-000000000002}\"><x14:iconSet iconSet=\"3Stars\">)"
       R"(<x14:cfvo type=\"percent\"><xm:f>0</xm:f></x14:cfvo><x14:cfvo type=\"percent\"><xm:f>50</xm:f></x14:cfvo></x14:iconSet></x14:cfRule>","extOnly":true})" "\n"},
      // Bad input.
      {"an unknown type is skipped", block("A1", R"(<cfRule type="sparkle" priority="1"/>)"), ""},
      {"a formula that does not parse is kept as written",
       block("A1", R"(<cfRule type="expression" priority="1"><formula>SUM((A1</formula></cfRule>)"),
       R"({"type":"expression","formula":"SUM((A1"})" "\n"},
      {"an expression without a formula is skipped", block("A1", R"(<cfRule type="expression" priority="1"/>)"), ""},
      {"a dxfId past the table keeps the rule without a style",
       block("A1", R"(<cfRule type="duplicateValues" dxfId="9" priority="1"/>)"), R"({"type":"duplicateValues"})" "\n"},
      {"a colour scale with one stop is skipped",
       block("A1:A3", R"(<cfRule type="colorScale" priority="1"><colorScale><cfvo type="min"/><color rgb="FF000000"/></colorScale></cfRule>)"), ""},
      {"an icon set with an unknown threshold kind is skipped",
       block("A1:A3", R"(<cfRule type="iconSet" priority="1"><iconSet iconSet="3Arrows"><cfvo type="percent" val="0"/><cfvo type="odd"/><cfvo type="max"/></iconSet></cfRule>)"), ""},
      {"an extension in a foreign namespace form is not kept; its main rule is",
       block("F1:F3", R"(<cfRule type="dataBar" priority="1"><dataBar><cfvo type="min"/><cfvo type="max"/><color rgb="FF112233"/></dataBar>)"
                      R"(<extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}"><x14:id>{C}</x14:id></ext></extLst></cfRule>)") +
           extensionList(x14Block("F1:F3", R"(<x14:cfRule type="dataBar" id="{C}"><y:dataBar/></x14:cfRule>)")),
       R"({"type":"dataBar","isShowValue":true,"config":{"min":{"type":"min"},"max":{"type":"max"},"isGradient":true,)"
       R"("positiveColor":"FF112233","nativeColor":"FF112233"}})" "\n"},
      {"a rule over an invalid range is skipped", block("Sheet2!A1 ZZZZ1", R"(<cfRule type="uniqueValues" priority="1"/>)"), ""},
  };
  return cases;
}

TEST(XlsxRulesRoundTrip, EveryKindReadsWritesAndReadsTheSame) {
  for (const Case& c : ruleCases()) {
    SCOPED_TRACE(c.name);
    const rapidjson::Document first = importParts(oneSheet("<sheetData/>" + c.children, {{"xl/styles.xml", kStyles}}));
    EXPECT_EQ(bodiesOf(first), c.expected);
    std::vector<std::uint8_t> package;
    const rapidjson::Document second = roundTrip(first, &package);
    // Ids are generated per reading and the extension-only mark is the file's: the rest is equal.
    EXPECT_EQ(bodiesOf(second), bodiesOf(first));
#ifndef __EMSCRIPTEN__
    const int status = schemaStatus(package, "case");
    if (status >= 0) EXPECT_EQ(status, 0);
#endif
  }
}

TEST(XlsxRulesRoundTrip, RecordFieldsSurviveTheRoundTrip) {
  const rapidjson::Document first = importParts(oneSheet(
      "<sheetData/>" + block("B2:D9 F1", R"(<cfRule type="top10" priority="4" stopIfTrue="1" rank="5"/>)") +
          block("A1", R"(<cfRule type="aboveAverage" priority="2"/>)"),
      {{"xl/styles.xml", kStyles}}));
  const rapidjson::Document second = roundTrip(first);
  EXPECT_EQ(rulesOf(second), rulesOf(first));
}

// The writer's side of rules made in the app, which come without the file's formulas or formats.
TEST(XlsxRulesRoundTrip, RulesMadeInTheAppAreWrittenWithTheFormulasOtherProgramsExpect) {
  const std::string range = R"({"startRow":2,"endRow":9,"startColumn":1,"endColumn":1})";
  const auto sheetWith = [&](const std::string& body, const std::string& cfId = "cf-ui-1") {
    return R"({"sheetOrder":["s"],"sheets":{"s":{"id":"s","name":"S","conditionalFormatting":[{"ranges":[)" + range +
           R"(],"cfId":")" + cfId + R"(","stopIfTrue":false,"priority":1,"rule":)" + body + "}]}}}";
  };
  struct Made {
    const char* name;
    std::string body;
    std::string cfId;
    std::string rule;  // the <cfRule> written
  };
  const std::string style = R"("style":{"bg":"FFFFEB9C","font":"FF9C5700","bold":true})";
  const std::vector<Made> cases = {
      {"text contains", R"({"type":"text","operator":"contains","text":"say \"hi\"",)" + style + "}", "cf-text-1",
       R"(<cfRule type="containsText" dxfId="0" priority="1" operator="containsText" text="say &quot;hi&quot;"><formula>NOT(ISERROR(SEARCH(&quot;say &quot;&quot;hi&quot;&quot;&quot;,B3)))</formula></cfRule>)"},
      {"top 10", R"({"type":"top10","rank":10,"percent":false,"bottom":false,)" + style + "}", "cf-top10-1",
       R"(<cfRule type="top10" dxfId="0" priority="1" rank="10"></cfRule>)"},
      {"duplicate values", R"({"type":"duplicateValues",)" + style + "}", "cf-ui-1",
       R"(<cfRule type="duplicateValues" dxfId="0" priority="1"></cfRule>)"},
      {"the program's Duplicate Values rule, kept as unique values under its own id",
       R"({"type":"uniqueValues",)" + style + "}", "cf-dup-17-3", R"(<cfRule type="duplicateValues" dxfId="0" priority="1"></cfRule>)"},
      {"a blank rule", R"({"type":"containsBlanks"})", "cf-ui-1",
       R"(<cfRule type="containsBlanks" priority="1"><formula>LEN(TRIM(B3))=0</formula></cfRule>)"},
      {"a flat data bar with a negative colour gets its extension",
       R"({"type":"dataBar","isShowValue":true,"config":{"min":{"type":"min"},"max":{"type":"num","value":5},"isGradient":false,"positiveColor":"FF638EC6","nativeColor":"FFFF7575"}})",
       "cf-ui-1",
       R"(<cfRule type="dataBar" priority="1"><dataBar><cfvo type="min"/><cfvo type="num" val="5"/><color rgb="FF638EC6"/></dataBar><extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"><x14:id>{00000000-0000-4000-8000-000000000001}</x14:id></ext></extLst></cfRule>)"},
      {"a top rank past the format's range is not written", R"({"type":"top10","rank":5000})", "cf-ui-1", ""},
      {"a time period the format does not know is not written", R"({"type":"timePeriod","timePeriod":"someday"})", "cf-ui-1", ""},
      {"a kept format that could break the styles part is replaced by the style",
       R"({"type":"uniqueValues","dxf":"<font><b/></font></dxf><dxf>","style":{"italic":true}})", "cf-ui-1",
       R"(<cfRule type="uniqueValues" dxfId="0" priority="1"></cfRule>)"},
  };
  for (const Made& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> package = buildXlsx(sheetWith(c.body, c.cfId));
    // The sheet part, found through the archive the reader opens.
    const std::string sheet = tovals::testing::partText(package, "xl/worksheets/sheet1.xml");
    if (c.rule.empty()) {
      EXPECT_EQ(sheet.find("<cfRule"), std::string::npos);
    } else {
      EXPECT_NE(sheet.find(c.rule), std::string::npos) << sheet;
    }
#ifndef __EMSCRIPTEN__
    const int status = schemaStatus(package, "made");
    if (status >= 0) EXPECT_EQ(status, 0);
#endif
  }
}

}  // namespace
}  // namespace tovals::readtest
