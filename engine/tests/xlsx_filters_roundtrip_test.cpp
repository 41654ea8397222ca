// AutoFilter columns the component cannot apply (icon filters, a colour filter without a colour it
// can match) come back in the written file, valid, with the rows they hide still hidden; a colour
// filter over a theme colour is read as the colour the cells show.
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

using tovals::testing::contains;
using tovals::testing::partText;

// dxf 0 fills with theme colour 4 (accent 1, 4472C4 below); dxf 1 is the "no fill" a colour filter
// picks for cells without one.
const std::string kStyles = std::string("<styleSheet xmlns=\"") + kMainNs +
                            "\"><dxfs count=\"2\">"
                            "<dxf><fill><patternFill patternType=\"solid\"><fgColor theme=\"4\"/><bgColor theme=\"4\"/></patternFill></fill></dxf>"
                            "<dxf><fill><patternFill/></fill></dxf>"
                            "</dxfs></styleSheet>";
const std::string kTheme =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements><a:clrScheme>"
    "<a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2><a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
    "<a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1></a:clrScheme></a:themeElements></a:theme>";

// Rows 3 and 5 are hidden by the filter, as the program that applied it left them.
const std::string kSheet =
    R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row><row r="3" hidden="1"><c r="A3"><v>3</v></c></row>)"
    R"(<row r="5" hidden="1"><c r="A5"><v>5</v></c></row></sheetData>)"
    R"(<autoFilter ref="A1:E9"><filterColumn colId="0"><iconFilter iconSet="3Arrows" iconId="2"/></filterColumn>)"
    R"(<filterColumn colId="1"><colorFilter dxfId="0"/></filterColumn><filterColumn colId="2"><colorFilter dxfId="1"/></filterColumn>)"
    R"(<filterColumn colId="3"><iconFilter iconSet="3Flags"/></filterColumn><filterColumn colId="4"><iconFilter iconId="1"/></filterColumn></autoFilter>)";

const char* const kColumns =
    R"x([{"colId":0,"iconFilter":{"iconSet":"3Arrows","iconId":2}},{"colId":1,"colorFilters":{"cellFillColors":["rgb(68,114,196)"]}},)x"
    R"x({"colId":2,"colorFilter":{"cellColor":true,"dxf":"<fill><patternFill/></fill>"}},{"colId":3,"iconFilter":{"iconSet":"3Flags"}}])x";

rapidjson::Document parse(const std::string& json) {
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  EXPECT_FALSE(doc.HasParseError());
  return doc;
}

std::string resourceColumns(const rapidjson::Document& doc) {
  const rapidjson::Document filters = resourceData(doc, "SHEET_FILTER_PLUGIN");
  const std::string id = doc["sheetOrder"][0].GetString();
  return filters.IsObject() && filters.HasMember(id.c_str()) ? jsonText(filters[id.c_str()]["filterColumns"]) : "";
}

// The record as the app saves it: the component keeps only the columns it applies, and the rows the
// filter hides are in its list instead of hidden in the sheet.
void asTheComponentSavesIt(rapidjson::Document& doc) {
  const std::string id = doc["sheetOrder"][0].GetString();
  for (auto& entry : doc["resources"].GetArray()) {
    if (std::string(entry["name"].GetString()) != "SHEET_FILTER_PLUGIN") continue;
    rapidjson::Document data = parse(entry["data"].GetString());
    rapidjson::Value& filter = data[id.c_str()];
    rapidjson::Value kept(rapidjson::kArrayType);
    for (auto& column : filter["filterColumns"].GetArray()) {
      if (column.HasMember("colorFilters")) kept.PushBack(rapidjson::Value(column, data.GetAllocator()), data.GetAllocator());
    }
    filter["filterColumns"] = kept;
    rapidjson::Value hidden(rapidjson::kArrayType);
    hidden.PushBack(2, data.GetAllocator()).PushBack(4, data.GetAllocator());
    filter.AddMember("cachedFilteredOut", hidden, data.GetAllocator());
    entry["data"].SetString(jsonText(data).c_str(), doc.GetAllocator());
  }
  doc["sheets"][id.c_str()].EraseMember("rowData");
}

#ifndef __EMSCRIPTEN__
int schemaStatus(const std::vector<std::uint8_t>& package) {
  const std::string checker = TOVALS_SHARED_DIR "/tools/ooxml_check.py";
  if (!std::ifstream(checker).good() ||
      std::system("command -v python3 >/dev/null 2>&1 && command -v xmllint >/dev/null 2>&1") != 0) {
    return -1;
  }
  const std::string path = ::testing::TempDir() + "tovals_filters_" + std::to_string(getpid()) + ".xlsx";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
  }
  const int status = std::system(("python3 " + checker + " --quiet '" + path + "'").c_str());
  std::remove(path.c_str());
  return status;
}
#endif

TEST(XlsxFiltersRoundTrip, FiltersTheComponentCannotApplyComeBackWithTheirRowsHidden) {
  rapidjson::Document first = importParts(oneSheet(kSheet, {{"xl/styles.xml", kStyles}, {"xl/theme/theme1.xml", kTheme}}));
  // An icon filter without its set is not one a file can hold.
  EXPECT_EQ(resourceColumns(first), kColumns);

  asTheComponentSavesIt(first);
  const std::vector<std::uint8_t> package = buildXlsx(jsonText(first));
  const std::string sheet = partText(package, "xl/worksheets/sheet1.xml");
  EXPECT_TRUE(contains(sheet, R"(<filterColumn colId="0"><iconFilter iconSet="3Arrows" iconId="2"/></filterColumn>)")) << sheet;
  EXPECT_TRUE(contains(sheet, R"(<filterColumn colId="3"><iconFilter iconSet="3Flags"/></filterColumn>)")) << sheet;
  for (const char* row : {R"(<row r="3" hidden="1")", R"(<row r="5" hidden="1")"}) EXPECT_TRUE(contains(sheet, row)) << row << sheet;
  const std::string styles = partText(package, "xl/styles.xml");
  EXPECT_TRUE(contains(styles, "<dxf><fill><patternFill/></fill></dxf>")) << styles;
  // The component's colour as both pattern colours of a solid fill: LibreOffice reads a colour
  // filter's fill from the foreground one.
  EXPECT_TRUE(contains(styles, R"(<dxf><fill><patternFill patternType="solid"><fgColor rgb="FF4472C4"/><bgColor rgb="FF4472C4"/></patternFill></fill></dxf>)")) << styles;
#ifndef __EMSCRIPTEN__
  const int status = schemaStatus(package);
  if (status >= 0) EXPECT_EQ(status, 0);
#endif

  // Read again, every column is as it was (the theme colour now written as its value).
  const rapidjson::Document second = parse(importXlsx(package, "Again.xlsx"));
  EXPECT_EQ(resourceColumns(second), kColumns);
}

}  // namespace
}  // namespace tovals::readtest
