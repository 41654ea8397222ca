// The number format a formula's result takes in a cell of General format, as the page's answer carries
// it: from the function (DATE, TIME, NOW, PMT, ...), from the cells + and - and SUM read, never over a
// format of the cell's own, and never into the snapshot text.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <string>

#include "calc/workbook/calc_commands.h"
#include "calc/workbook/calc_workbook.h"
#include "calc/workbook/result_format.h"
#include "tovals/error.h"

namespace tovals::calc::testing {
namespace {

using workbook::CalcWorkbook;
using workbook::FormatFamily;

// Main: A1 a date, A2 a percentage, A3 currency, A4 two decimals, A5 a time, A6 a plain number, A7 a
// heading over A8 a date, B1 a formula with a number format of its own.
constexpr const char* kBook = R"j({
  "sheetOrder":["s1","s2"],
  "styles":{"date":{"n":{"pattern":"mm-dd-yy"}},"pct":{"n":{"pattern":"0%"}},"fixed":{"n":{"pattern":"0.00"}},
            "bold":{"bl":1}},
  "sheets":{
    "s1":{"id":"s1","name":"Main","cellData":{
      "0":{"0":{"v":45301,"t":2,"s":"date"},"1":{"f":"=DATE(2024,1,15)","s":"fixed"}},
      "1":{"0":{"v":0.25,"t":2,"s":"pct"}},
      "2":{"0":{"v":12.5,"t":2,"s":{"n":{"pattern":"\"$\"#,##0.00"}}}},
      "3":{"0":{"v":3,"t":2,"s":"fixed"}},
      "4":{"0":{"v":0.5,"t":2,"s":{"n":{"pattern":"[h]:mm"}}}},
      "5":{"0":{"v":7,"t":2,"s":"bold"}},
      "6":{"0":{"v":"Due","t":1}},
      "7":{"0":{"v":45000,"t":2,"s":"date"}}}},
    "s2":{"id":"s2","name":"Other","cellData":{"0":{"0":{"v":45000,"t":2,"s":"date"}}}}}
})j";

// The "pattern" each changed cell of the answer carries ("" for none), by "sheet!row,column".
std::map<std::string, std::string> patternsOf(CalcWorkbook& book, const std::string& editsJson) {
  const std::string answer = workbook::applyEditsJson(book, editsJson);
  rapidjson::Document doc;
  doc.Parse(answer.c_str());
  std::map<std::string, std::string> out;
  for (const auto& cell : doc["changed"].GetArray()) {
    const std::string key = std::string(cell["sheet"].GetString()) + "!" + std::to_string(cell["row"].GetInt()) + "," +
                            std::to_string(cell["column"].GetInt());
    out[key] = cell.HasMember("pattern") ? cell["pattern"].GetString() : "";
  }
  return out;
}

// The formula typed into a cell of its own in column H (a fresh cell always changes), and the pattern.
std::string typed(CalcWorkbook& book, int row, const std::string& formula) {
  std::string text;
  for (char c : formula) {
    if (c == '"') text += '\\';
    text += c;
  }
  const std::string at = "\"row\":" + std::to_string(row) + ",\"column\":7";
  const auto patterns = patternsOf(book, R"([{"op":"formula","sheet":"s1",)" + at + R"(,"f":")" + text + "\"}]");
  const auto found = patterns.find("s1!" + std::to_string(row) + ",7");
  return found == patterns.end() ? "(no change)" : found->second;
}

TEST(CalcResultFormat, FormulasAndTheFormatTheirResultTakes) {
  CalcWorkbook book(kBook);
  const std::string date(workbook::kResultDateFormat);
  const std::string currency(workbook::kResultCurrencyFormat);
  const struct {
    const char* formula;
    std::string pattern;
  } cases[] = {
      // From the function.
      {"=DATE(2024,1,15)", date},
      {"=TODAY()+1", date},
      {"=NOW()", std::string(workbook::kResultDateTimeFormat)},
      {"=TIME(9,30,0)", std::string(workbook::kResultTimeFormat)},
      {"=EDATE(A1,1)", date},
      {"=EOMONTH(A1,0)", date},
      {"=WORKDAY(A1,3)", date},
      {"=PMT(0.05,10,1000)", currency},
      {"=-PV(0.05,10,100)", currency},
      {"=DATEVALUE(\"2024-01-15\")", ""},
      {"=TIMEVALUE(\"9:30\")", ""},
      // From the cells read: a reference, + and -, SUM, MIN, MAX, IF's branches.
      {"=A1", "mm-dd-yy"},
      {"=A1+7", "mm-dd-yy"},
      {"=7+A1", "mm-dd-yy"},
      {"=A1-7", "mm-dd-yy"},
      {"=(A1+1)+A2", "mm-dd-yy"},
      {"=A2+1", "0%"},
      {"=A3+1", "\"$\"#,##0.00"},
      {"=A5+A5", "[h]:mm"},
      {"=SUM(A1,1)", "mm-dd-yy"},
      {"=SUM(A3:A4)", "\"$\"#,##0.00"},
      {"=MAX(A6,A1)", "mm-dd-yy"},
      {"=MAX(A7:A8)", "mm-dd-yy"},
      {"=SUM(A6:A8)", ""},
      {"=IF(A6>1,A1,0)", "mm-dd-yy"},
      {"=Other!A1+1", "mm-dd-yy"},
      // B1's own format, two decimals, is no kind that passes on.
      {"=B1+1", ""},
      // None: the days between two dates, products, plain numbers, formats that are not a kind.
      {"=A1-A1", ""},
      {"=A1*1", ""},
      {"=A2*2", ""},
      {"=A4+1", ""},
      {"=A6+1", ""},
      {"=1+2", ""},
      {"=ROUND(A1,0)", ""},
      {"=TEXT(A1,\"yyyy\")", ""},
      {"=A1=A1", ""},
      {"=DATE(2024,1,1)/0", ""},
  };
  int row = 10;
  for (const auto& c : cases) EXPECT_EQ(typed(book, row++, c.formula), c.pattern) << c.formula;
}

TEST(CalcResultFormat, ACellsOwnFormatWinsAndChainsAreFollowed) {
  CalcWorkbook book(kBook);
  // B1 has a format of its own: DATE's is not offered. C2 reads a General formula cell holding DATE.
  const auto patterns = patternsOf(book, R"j([
      {"op":"formula","sheet":"s1","row":0,"column":1,"f":"=DATE(2024,1,16)"},
      {"op":"formula","sheet":"s1","row":0,"column":3,"f":"=DATE(2024,1,17)"},
      {"op":"formula","sheet":"s1","row":1,"column":2,"f":"=D1+1"},
      {"op":"formula","sheet":"s1","row":2,"column":2,"f":"=C2-1"},
      {"op":"formula","sheet":"s1","row":3,"column":2,"f":"=C5+1"},
      {"op":"formula","sheet":"s1","row":4,"column":2,"f":"=C4+1"}])j");
  EXPECT_EQ(patterns.at("s1!0,1"), "");
  EXPECT_EQ(patterns.at("s1!0,3"), workbook::kResultDateFormat);
  EXPECT_EQ(patterns.at("s1!1,2"), workbook::kResultDateFormat);
  EXPECT_EQ(patterns.at("s1!2,2"), workbook::kResultDateFormat);
  // A cycle of references ends without a format.
  EXPECT_EQ(patterns.count("s1!3,2") ? patterns.at("s1!3,2") : "", "");

  // The snapshot written back keeps such cells as they were: files leave them General.
  const std::string written = book.writeValues(kBook);
  EXPECT_EQ(written.find("m/d/yyyy"), std::string::npos);
}

TEST(CalcResultFormat, FormatsSetAfterTheOpenAreRead) {
  CalcWorkbook book(kBook);
  // A6 becomes a percentage, A1 General: formulas typed after that read them so.
  auto patterns = patternsOf(book, R"j([
      {"op":"format","sheet":"s1","row":5,"column":0,"pattern":"0.0%"},
      {"op":"format","sheet":"s1","row":0,"column":0,"pattern":""},
      {"op":"formula","sheet":"s1","row":0,"column":4,"f":"=A6+1"},
      {"op":"formula","sheet":"s1","row":1,"column":4,"f":"=A1+1"}])j");
  EXPECT_EQ(patterns.at("s1!0,4"), "0.0%");
  EXPECT_EQ(patterns.at("s1!1,4"), "");
  // A format given to the formula's own cell keeps the result's away.
  patterns = patternsOf(book, R"j([
      {"op":"format","sheet":"s1","row":2,"column":4,"pattern":"0.00"},
      {"op":"formula","sheet":"s1","row":2,"column":4,"f":"=TODAY()"}])j");
  EXPECT_EQ(patterns.at("s1!2,4"), "");
  EXPECT_THROW(workbook::applyEditsJson(book, R"([{"op":"format","sheet":"s1","row":0,"column":0}])"), EngineError);
}

TEST(CalcResultFormat, WideFormulasReadingWideFormulasEndQuickly) {
  // Ten rows of 20 formulas, each adding up the 20 cells above it, over plain numbers with no format:
  // followed cell by cell, the last row's formats would mean 20^8 looks.
  std::string cells = "\"0\":{";
  for (int c = 0; c < 20; ++c) cells += (c ? ",\"" : "\"") + std::to_string(c) + "\":{\"v\":1,\"t\":2}";
  cells += "}";
  for (int r = 1; r < 10; ++r) {
    std::string sum;
    for (int c = 0; c < 20; ++c) sum += (c ? "+" : "=") + std::string(1, static_cast<char>('A' + c)) + std::to_string(r);
    cells += ",\"" + std::to_string(r) + "\":{";
    for (int c = 0; c < 20; ++c) cells += (c ? ",\"" : "\"") + std::to_string(c) + "\":{\"f\":\"" + sum + "\"}";
    cells += "}";
  }
  CalcWorkbook book(R"({"sheetOrder":["s1"],"sheets":{"s1":{"id":"s1","name":"Main","cellData":{)" + cells + "}}}}");
  const std::string answer = book.valuesJson(book.loadChanges());
  EXPECT_EQ(book.loadChanges().size(), 180u);
  EXPECT_EQ(answer.find("pattern"), std::string::npos);
}

TEST(CalcResultFormat, FormatFamilies) {
  const struct {
    const char* code;
    FormatFamily family;
  } cases[] = {
      {"General", FormatFamily::General},   {"", FormatFamily::General},  {"GENERAL", FormatFamily::General},
      {"MM/DD/YYYY", FormatFamily::Date},   {"[H]:MM", FormatFamily::Time},
      {"m/d/yyyy", FormatFamily::Date},     {"d-mmm", FormatFamily::Date},
      {"m/d/yyyy h:mm", FormatFamily::Date}, {"mmm yy", FormatFamily::Date},
      {"h:mm AM/PM", FormatFamily::Time},   {"[h]:mm", FormatFamily::Time},
      {"mm:ss", FormatFamily::Time},        {"0%", FormatFamily::Percent},
      {"0.00%;[Red]-0.00%", FormatFamily::Percent},
      {"\"$\"#,##0.00", FormatFamily::Currency}, {"[$€-407] #,##0.00", FormatFamily::Currency},
      {"#,##0.00 €", FormatFamily::Currency},
      {"0.00", FormatFamily::Other},        {"0.00E+00", FormatFamily::Other},
      {"@", FormatFamily::Other},           {"\"days: \"0", FormatFamily::Other},
      {"0 \"d\"", FormatFamily::Other},     {"[Red]0.00", FormatFamily::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(workbook::formatFamily(c.code), c.family) << c.code;
}

}  // namespace
}  // namespace tovals::calc::testing
