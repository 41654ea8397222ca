// Conditional formats and auto-filters read from worksheets: the rule kinds, their styles through the
// differential formats, the filter kinds, the resources entries, and the pieces that are skipped.
#include <string>
#include <vector>

#include "xlsx_read_features_support.h"

namespace tovals::readtest {
namespace {

const std::string kStyles = std::string("<styleSheet xmlns=\"") + kMainNs +
                            "\"><dxfs count=\"2\">"
                            "<dxf><font><b/><color rgb=\"FF9C5700\"/></font>"
                            "<fill><patternFill><bgColor rgb=\"FFFFEB9C\"/></patternFill></fill></dxf>"
                            "<dxf><font><b val=\"0\"/><i/></font>"
                            "<fill><patternFill><fgColor rgb=\"FF00B0F0\"/></patternFill></fill></dxf>"
                            "</dxfs></styleSheet>";

// The sheet's rule list as compact JSON ("" when the sheet has none).
std::string rulesOf(const std::string& children) {
  const rapidjson::Document doc = importParts(oneSheet(children, {{"xl/styles.xml", kStyles}}));
  const rapidjson::Value& sheet = firstSheet(doc);
  return sheet.HasMember("conditionalFormatting") ? jsonText(sheet["conditionalFormatting"]) : "";
}

std::string ruleOf(const std::string& children) {
  const rapidjson::Document doc = importParts(oneSheet(children, {{"xl/styles.xml", kStyles}}));
  const rapidjson::Value& sheet = firstSheet(doc);
  if (!sheet.HasMember("conditionalFormatting")) return "";
  return jsonText(sheet["conditionalFormatting"][0]["rule"]);
}

std::string block(const std::string& sqref, const std::string& rules) {
  return "<conditionalFormatting sqref=\"" + sqref + "\">" + rules + "</conditionalFormatting>";
}

TEST(XlsxReadRules, KindsOfRules) {
  struct Case {
    const char* name;
    std::string cfRule;
    std::string expected;  // the record's `rule`; "" = no rule kept
  };
  const std::vector<Case> cases = {
      {"cell value with its differential format",
       R"(<cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan"><formula> 10 </formula></cfRule>)",
       R"({"type":"cellIs","operator":"greaterThan","value":10,"style":{"bg":"FFFFEB9C","font":"FF9C5700","bold":true},)"
       R"("dxf":"<font><b/><color rgb=\"FF9C5700\"/></font><fill><patternFill><bgColor rgb=\"FFFFEB9C\"/></patternFill></fill>"})"},
      {"fill from fgColor, bold switched off",
       R"(<cfRule type="cellIs" dxfId="1" priority="1" operator="lessThan"><formula>0.5</formula></cfRule>)",
       R"({"type":"cellIs","operator":"lessThan","value":0.5,"style":{"bg":"FF00B0F0","italic":true},)"
       R"("dxf":"<font><b val=\"0\"/><i/></font><fill><patternFill><fgColor rgb=\"FF00B0F0\"/></patternFill></fill>"})"},
      {"between keeps a bound that is no number as text",
       R"(<cfRule type="cellIs" priority="1" operator="between"><formula>1</formula><formula>$A$1</formula></cfRule>)",
       R"({"type":"cellIs","operator":"between","value":[1,"$A$1"]})"},
      {"operator defaults to equal, a formula that is no number stays text",
       R"(<cfRule type="cellIs" priority="1"><formula>"a&amp;b"</formula></cfRule>)",
       R"({"type":"cellIs","operator":"equal","value":"\"a&b\""})"},
      {"no formula gives the empty text; an unknown dxfId gives no style",
       R"(<cfRule type="cellIs" dxfId="7" priority="1" operator="notEqual"/>)",
       R"({"type":"cellIs","operator":"notEqual","value":""})"},
      {"legacy attributes override the differential format",
       R"(<cfRule type="cellIs" dxfId="0" priority="1" operator="equal" fgColor="FF0000FF" bold="0" italic="true"><formula>3</formula></cfRule>)",
       R"({"type":"cellIs","operator":"equal","value":3,"style":{"bg":"FFFFEB9C","font":"FF0000FF","italic":true}})"},
      {"colour scale",
       R"(<cfRule type="colorScale" priority="2"><colorScale><cfvo type="min"/><cfvo type="percent" val="50"/><cfvo type="max"/>)"
       R"(<color rgb="FFF8696B"/><color rgb="FFFFEB84"/><color rgb="FF63BE7B"/></colorScale></cfRule>)",
       R"({"type":"colorScale","config":[{"index":0,"color":"FFF8696B","value":{"type":"min"}},)"
       R"({"index":1,"color":"FFFFEB84","value":{"type":"percent","value":50}},{"index":2,"color":"FF63BE7B","value":{"type":"max"}}]})"},
      {"colour scale stops with a theme colour are dropped, the rest keep their pairs",
       R"(<cfRule type="colorScale" priority="2"><colorScale><cfvo type="num" val="1"/><cfvo type="percentile" val="50"/>)"
       R"(<cfvo/><cfvo type="max"/><color rgb="FF111111"/><color rgb="FF222222"/><color theme="4"/><color rgb="FF444444"/></colorScale></cfRule>)",
       R"({"type":"colorScale","config":[{"index":0,"color":"FF111111","value":{"type":"num","value":1}},)"
       R"({"index":1,"color":"FF222222","value":{"type":"percentile","value":50}},{"index":2,"color":"FF444444","value":{"type":"max"}}]})"},
      {"colour scale with one readable stop",
       R"(<cfRule type="colorScale" priority="2"><colorScale><cfvo type="min"/><cfvo type="max"/><color rgb="FF111111"/><color theme="1"/></colorScale></cfRule>)",
       ""},
      {"colour scale without its element", R"(<cfRule type="colorScale" priority="2"/>)", ""},
      {"data bar without value objects reads as min and max",
       R"(<cfRule type="dataBar" priority="3"><dataBar showValue="0"><color theme="5"/></dataBar></cfRule>)",
       R"({"type":"dataBar","isShowValue":false,"config":{"min":{"type":"min"},"max":{"type":"max"},)"
       R"("isGradient":true,"positiveColor":"FF638EC6","nativeColor":"FF638EC6"}})"},
      {"data bar with its values and colour",
       R"(<cfRule type="dataBar" priority="3"><dataBar><cfvo type="num" val="0"/><cfvo type="percent" val="90"/><color rgb="FF5A8AC6"/></dataBar></cfRule>)",
       R"({"type":"dataBar","isShowValue":true,"config":{"min":{"type":"num","value":0},"max":{"type":"percent","value":90},)"
       R"("isGradient":true,"positiveColor":"FF5A8AC6","nativeColor":"FF5A8AC6"}})"},
      {"an icon set with one threshold is skipped",
       R"(<cfRule type="iconSet" priority="1"><iconSet iconSet="3Arrows"><cfvo type="percent" val="0"/></iconSet></cfRule>)", ""},
      {"an expression with its format", R"(<cfRule type="expression" dxfId="0" priority="1"><formula>A1&gt;2</formula></cfRule>)",
       R"({"type":"expression","formula":"A1>2","style":{"bg":"FFFFEB9C","font":"FF9C5700","bold":true},)"
       R"("dxf":"<font><b/><color rgb=\"FF9C5700\"/></font><fill><patternFill><bgColor rgb=\"FFFFEB9C\"/></patternFill></fill>"})"},
      {"an unknown type is not kept", R"(<cfRule type="sparkle" priority="1"/>)", ""},
      {"a rule without a numeric priority is dropped",
       R"(<cfRule type="cellIs" priority="high" operator="equal"><formula>1</formula></cfRule>)", ""},
      {"a rule without a priority is dropped", R"(<cfRule type="cellIs" operator="equal"><formula>1</formula></cfRule>)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ruleOf(block("A1:A5", c.cfRule)), c.expected);
  }
}

TEST(XlsxReadRules, RecordFieldsRangesAndIds) {
  const std::string rules = rulesOf(
      block("B2:D9 C3 junk A1:A1", R"(<cfRule type="cellIs" priority="4" stopIfTrue="1" operator="equal"><formula>1</formula></cfRule>)"
                                   R"(<cfRule type="iconSet" priority="5"/>)"
                                   R"(<cfRule type="cellIs" priority="6" cfId="mine"><formula>2</formula></cfRule>)") +
      block("", R"(<cfRule type="cellIs" priority="7"><formula>3</formula></cfRule>)") +
      block("zz9 a1", R"(<cfRule type="cellIs" priority="8"><formula>4</formula></cfRule>)") +
      block("D4:B2", R"(<cfRule type="cellIs" priority="9" stopIfTrue="true"><formula>5</formula></cfRule>)"));
  EXPECT_EQ(rules,
            R"([{"ranges":[{"startRow":1,"endRow":8,"startColumn":1,"endColumn":3},{"startRow":2,"endRow":2,"startColumn":2,"endColumn":2},)"
            R"({"startRow":0,"endRow":0,"startColumn":0,"endColumn":0}],"cfId":"cf-imported-1","stopIfTrue":true,"priority":4,)"
            R"("rule":{"type":"cellIs","operator":"equal","value":1}},)"
            R"({"ranges":[{"startRow":1,"endRow":8,"startColumn":1,"endColumn":3},{"startRow":2,"endRow":2,"startColumn":2,"endColumn":2},)"
            R"({"startRow":0,"endRow":0,"startColumn":0,"endColumn":0}],"cfId":"mine","stopIfTrue":false,"priority":6,)"
            R"("rule":{"type":"cellIs","operator":"equal","value":2}},)"
            R"({"ranges":[{"startRow":1,"endRow":3,"startColumn":1,"endColumn":3}],"cfId":"cf-imported-3","stopIfTrue":true,"priority":9,)"
            R"("rule":{"type":"cellIs","operator":"equal","value":5}}])");
}

TEST(XlsxReadRules, PrefixedElementsRead) {
  const std::string xml =
      R"(<x:conditionalFormatting sqref="A1:A3"><x:cfRule type="cellIs" dxfId="0" priority="1" operator="equal"><x:formula>7</x:formula></x:cfRule></x:conditionalFormatting>)"
      R"(<x:autoFilter ref="A1:B3"><x:filterColumn colId="1"><x:filters><x:filter val="x"/></x:filters></x:filterColumn></x:autoFilter>)";
  const std::string styles = std::string("<s:styleSheet xmlns:s=\"") + kMainNs +
                             "\"><s:dxfs><s:dxf><s:font><s:i/></s:font></s:dxf></s:dxfs></s:styleSheet>";
  Parts parts = oneSheet("", {{"xl/styles.xml", styles}});
  parts["xl/worksheets/sheet1.xml"] =
      std::string("<x:worksheet xmlns:x=\"") + kMainNs + "\"><x:sheetData/>" + xml + "</x:worksheet>";
  const rapidjson::Document doc = importParts(parts);
  const rapidjson::Value& sheet = firstSheet(doc);
  ASSERT_TRUE(sheet.HasMember("conditionalFormatting"));
  EXPECT_EQ(jsonText(sheet["conditionalFormatting"][0]["rule"]),
            R"({"type":"cellIs","operator":"equal","value":7,"style":{"italic":true}})");
  ASSERT_TRUE(sheet.HasMember("autoFilter"));
  EXPECT_EQ(jsonText(sheet["autoFilter"]["filterColumns"]), R"([{"colId":1,"filters":{"filters":["x"]}}])");
}

TEST(XlsxReadFilters, KindsOfFilterColumns) {
  struct Case {
    const char* name;
    std::string element;
    std::string expected;  // the sheet's autoFilter; "" = none
  };
  const std::vector<Case> cases = {
      {"range only", R"(<autoFilter ref="B2:D9"/>)", R"({"ref":{"startRow":1,"endRow":8,"startColumn":1,"endColumn":3}})"},
      {"values, entities decoded, blank",
       R"(<autoFilter ref="A1:C5"><filterColumn colId="0"><filters blank="1"><filter val="A&amp;B"/><filter val=""/><filter val="2"/></filters></filterColumn></autoFilter>)",
       R"({"ref":{"startRow":0,"endRow":4,"startColumn":0,"endColumn":2},"filterColumns":[{"colId":0,"filters":{"filters":["A&B","2"],"blank":true}}]})"},
      {"blank only, in the older form on a filter child",
       R"(<autoFilter ref="A1:C5"><filterColumn colId="2"><filters><filter blank="true"/></filters></filterColumn></autoFilter>)",
       R"({"ref":{"startRow":0,"endRow":4,"startColumn":0,"endColumn":2},"filterColumns":[{"colId":2,"filters":{"blank":true}}]})"},
      {"operator criteria joined by and",
       R"(<autoFilter ref="A1:C5"><filterColumn colId="1"><customFilters and="1"><customFilter operator="greaterThan" val="100"/><customFilter val="a*"/></customFilters></filterColumn></autoFilter>)",
       R"({"ref":{"startRow":0,"endRow":4,"startColumn":0,"endColumn":2},"filterColumns":[{"colId":1,"customFilters":{"and":true,"customFilters":[{"val":"100","operator":"greaterThan"},{"val":"a*"}]}}]})"},
      {"or criteria leave and out; a criterion without val gives the empty text",
       R"(<autoFilter ref="A1:C5"><filterColumn colId="1"><customFilters and="0"><customFilter operator="lessThan"/></customFilters></filterColumn></autoFilter>)",
       R"({"ref":{"startRow":0,"endRow":4,"startColumn":0,"endColumn":2},"filterColumns":[{"colId":1,"customFilters":{"customFilters":[{"val":"","operator":"lessThan"}]}}]})"},
      {"top-10 and dynamic filters are kept; a colour filter without its format and unreadable colIds are dropped",
       R"(<autoFilter ref="A1:C5"><filterColumn colId="0"><top10 val="10"/></filterColumn><filterColumn colId="1"><dynamicFilter type="today" val="4"/></filterColumn>)"
       R"(<filterColumn colId="x"><filters><filter val="1"/></filters></filterColumn><filterColumn colId="2"><colorFilter dxfId="0"/></filterColumn></autoFilter>)",
       R"({"ref":{"startRow":0,"endRow":4,"startColumn":0,"endColumn":2},"filterColumns":[{"colId":0,"top10":{"top":true,"percent":false,"val":10}},)"
       R"({"colId":1,"dynamicFilter":{"type":"today","val":4}}]})"},
      {"a bottom percentage, and a top-10 without its value",
       R"(<autoFilter ref="A1:C5"><filterColumn colId="0"><top10 top="0" percent="1" val="5"/></filterColumn><filterColumn colId="1"><top10/></filterColumn></autoFilter>)",
       R"({"ref":{"startRow":0,"endRow":4,"startColumn":0,"endColumn":2},"filterColumns":[{"colId":0,"top10":{"top":false,"percent":true,"val":5}}]})"},
      {"one-cell ref", R"(<autoFilter ref="C3"/>)", R"({"ref":{"startRow":2,"endRow":2,"startColumn":2,"endColumn":2}})"},
      {"no ref", R"(<autoFilter><filterColumn colId="0"><filters><filter val="1"/></filters></filterColumn></autoFilter>)", ""},
      {"unreadable ref", R"(<autoFilter ref="Sheet1!A1:B2"/>)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const rapidjson::Document doc = importParts(oneSheet("<sheetData/>" + c.element));
    const rapidjson::Value& sheet = firstSheet(doc);
    EXPECT_EQ(sheet.HasMember("autoFilter") ? jsonText(sheet["autoFilter"]) : "", c.expected);
    // The resources entry carries the same record, and only when there is one.
    const rapidjson::Document filters = resourceData(doc, "SHEET_FILTER_PLUGIN");
    const std::string id = doc["sheetOrder"][0].GetString();
    EXPECT_EQ(filters.IsObject() ? jsonText(filters[id.c_str()]) : "", c.expected);
  }
}

TEST(XlsxReadRules, FilterColumnsAreNumberedOnTheSheetForTheComponent) {
  // The record keeps the file's numbering (from the range's first column); the component's entry
  // counts from column A. A column past the range is dropped from both, and so is the derived name.
  Parts parts = oneSheet(R"(<sheetData/><autoFilter ref="C2:E9"><filterColumn colId="1"><filters><filter val="x"/></filters></filterColumn>)"
                         R"(<filterColumn colId="3"><filters><filter val="y"/></filters></filterColumn></autoFilter>)");
  parts["xl/workbook.xml"] = workbookXml(R"(<sheet name="S" sheetId="1" r:id="rId1"/>)",
                                         R"(<definedNames><definedName name="_xlnm._FilterDatabase" localSheetId="0" hidden="1">S!$C$2:$E$9</definedName>)"
                                         R"(<definedName name="Kept">S!$A$1</definedName></definedNames>)");
  const rapidjson::Document doc = importParts(parts);
  const rapidjson::Value& sheet = firstSheet(doc);
  EXPECT_EQ(jsonText(sheet["autoFilter"]["filterColumns"]), R"([{"colId":1,"filters":{"filters":["x"]}}])");
  const rapidjson::Document filters = resourceData(doc, "SHEET_FILTER_PLUGIN");
  const std::string id = doc["sheetOrder"][0].GetString();
  EXPECT_EQ(jsonText(filters[id.c_str()]["filterColumns"]), R"([{"colId":3,"filters":{"filters":["x"]}}])");
  ASSERT_TRUE(doc.HasMember("definedNames"));
  EXPECT_EQ(jsonText(doc["definedNames"]), R"([{"name":"Kept","formulaOrRefString":"S!$A$1"}])");
}

TEST(XlsxReadRules, ColourFiltersTakeTheirFormatsColour) {
  // dxf 0: font 9C5700, fill FFEB9C; dxf 1: fill 00B0F0 (as fgColor), no font colour.
  const rapidjson::Document doc = importParts(oneSheet(
      R"(<sheetData/><autoFilter ref="B1:F9"><filterColumn colId="0"><colorFilter dxfId="0"/></filterColumn>)"
      R"(<filterColumn colId="1"><colorFilter dxfId="0" cellColor="0"/></filterColumn><filterColumn colId="2"><colorFilter dxfId="1"/></filterColumn>)"
      R"(<filterColumn colId="3"><colorFilter dxfId="1" cellColor="0"/></filterColumn><filterColumn colId="4"><colorFilter dxfId="7"/></filterColumn></autoFilter>)",
      {{"xl/styles.xml", kStyles}}));
  const rapidjson::Document filters = resourceData(doc, "SHEET_FILTER_PLUGIN");
  const std::string id = doc["sheetOrder"][0].GetString();
  EXPECT_EQ(jsonText(filters[id.c_str()]["filterColumns"]),
            R"x([{"colId":1,"colorFilters":{"cellFillColors":["rgb(255,235,156)"]}},{"colId":2,"colorFilters":{"cellTextColors":["rgb(156,87,0)"]}},)x"
            R"x({"colId":3,"colorFilters":{"cellFillColors":["rgb(0,176,240)"]}},)x"
            // A font colour the format leaves automatic: no colour to match, its format kept for the file.
            R"x({"colId":4,"colorFilter":{"cellColor":false,"dxf":"<font><b val=\"0\"/><i/></font><fill><patternFill><fgColor rgb=\"FF00B0F0\"/></patternFill></fill>"}}])x");
}

TEST(XlsxReadRules, ResourcesGatherEverySheetInOrder) {
  Parts parts = {
      {"xl/workbook.xml", workbookXml(R"(<sheet name="One" sheetId="1" r:id="rId1"/><sheet name="Two" sheetId="2" r:id="rId2"/>)"
                                      R"(<sheet name="Three" sheetId="3" r:id="rId3"/>)")},
      {"xl/_rels/workbook.xml.rels", relsXml({{"rId1", "worksheets/sheet1.xml"}, {"rId2", "worksheets/sheet2.xml"}, {"rId3", "worksheets/sheet3.xml"}})},
      {"xl/worksheets/sheet1.xml", worksheetXml(R"(<sheetData/><autoFilter ref="A1:B2"/>)" +
                                                block("A1", R"(<cfRule type="cellIs" priority="1"><formula>1</formula></cfRule>)"))},
      {"xl/worksheets/sheet2.xml", worksheetXml(R"(<sheetData/>)" + block("A1", R"(<cfRule type="iconSet" priority="1"/>)"))},
      {"xl/worksheets/sheet3.xml", worksheetXml(R"(<sheetData/>)" +
                                                block("B1", R"(<cfRule type="cellIs" priority="1"><formula>2</formula></cfRule>)"))},
  };
  const rapidjson::Document doc = importParts(parts);
  ASSERT_TRUE(doc.HasMember("resources"));
  ASSERT_EQ(doc["resources"].Size(), 2u);
  EXPECT_STREQ(doc["resources"][0]["name"].GetString(), "SHEET_FILTER_PLUGIN");
  EXPECT_STREQ(doc["resources"][1]["name"].GetString(), "SHEET_CONDITIONAL_FORMATTING_PLUGIN");
  const std::string one = doc["sheetOrder"][0].GetString(), two = doc["sheetOrder"][1].GetString(),
                    three = doc["sheetOrder"][2].GetString();
  const rapidjson::Document filters = resourceData(doc, "SHEET_FILTER_PLUGIN");
  EXPECT_EQ(filters.MemberCount(), 1u);
  EXPECT_TRUE(filters.HasMember(one.c_str()));
  const rapidjson::Document rules = resourceData(doc, "SHEET_CONDITIONAL_FORMATTING_PLUGIN");
  ASSERT_EQ(rules.MemberCount(), 2u);
  EXPECT_STREQ(rules.MemberBegin()->name.GetString(), one.c_str());
  EXPECT_STREQ((rules.MemberBegin() + 1)->name.GetString(), three.c_str());
  EXPECT_EQ(jsonText(rules[three.c_str()]), jsonText(doc["sheets"][three.c_str()]["conditionalFormatting"]));
  EXPECT_FALSE(doc["sheets"][two.c_str()].HasMember("conditionalFormatting"));
}

TEST(XlsxReadRules, PlainWorkbookHasNoFeatureKeys) {
  const rapidjson::Document doc =
      importParts(oneSheet(R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>)", {{"xl/styles.xml", kStyles}}));
  for (const char* key : {"resources", "definedNames", "tovalsDrawings"}) EXPECT_FALSE(doc.HasMember(key)) << key;
  const rapidjson::Value& sheet = firstSheet(doc);
  for (const char* key : {"hyperlinks", "autoFilter", "conditionalFormatting", "dataValidations", "protection", "tables", "comments"}) {
    EXPECT_FALSE(sheet.HasMember(key)) << key;
  }
}

}  // namespace
}  // namespace tovals::readtest
