// Dynamic array formulas in .xlsx: the anchor written as an array formula over its spill range marked
// by the dynamic-array cell metadata, the spilled cells as plain values; read back as a spill (which
// the calculation resizes), while an array formula without that metadata stays a legacy fixed array.
#include <gtest/gtest.h>

#include "calc/workbook/calc_workbook.h"
#include "xlsx_read_test_support.h"
#include "xlsx_write_test_support.h"

namespace tovals {
namespace {

// A1:A3 = 1, 2, 3 and B1 = A1:A3*2 spilled over B1:B3, as the app saves it.
constexpr std::string_view kSpilledCells =
    R"j("cellData":{"0":{"0":{"v":1,"t":2},"1":{"f":"=A1:A3*2","v":2,"t":2,"spillRef":"B1:B3"}},)j"
    R"j("1":{"0":{"v":2,"t":2},"1":{"v":4,"t":2}},"2":{"0":{"v":3,"t":2},"1":{"v":6,"t":2}}})j";

TEST(XlsxDynamicArrays, WrittenAsArrayFormulasMarkedByCellMetadata) {
  const testing::Package package = testing::buildPackage(testing::oneSheet(kSpilledCells));
  const std::string sheet = testing::partText(package, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find(R"(<c r="B1" cm="1"><f t="array" ref="B1:B3">A1:A3*2</f><v>2</v></c>)"), std::string::npos) << sheet;
  // The spilled cells are plain cached values, so a reader that does not calculate shows them.
  EXPECT_NE(sheet.find(R"(<c r="B2"><v>4</v></c>)"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find(R"(<c r="B3"><v>6</v></c>)"), std::string::npos) << sheet;
  const std::string metadata = testing::partText(package, "xl/metadata.xml");
  EXPECT_NE(metadata.find(R"(<metadataType name="XLDAPR")"), std::string::npos);
  EXPECT_NE(metadata.find(R"(<cellMetadata count="1"><bk><rc t="1" v="0"/></bk></cellMetadata>)"), std::string::npos);
  EXPECT_NE(testing::partText(package, "[Content_Types].xml")
                .find(R"(<Override PartName="/xl/metadata.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheetMetadata+xml"/>)"),
            std::string::npos);
  EXPECT_NE(testing::partText(package, "xl/_rels/workbook.xml.rels").find(R"(relationships/sheetMetadata" Target="metadata.xml")"),
            std::string::npos);

  // An error the spill holds is written as an error; the same text outside it stays text.
  const std::string errors = testing::partText(
      testing::buildPackage(testing::oneSheet(
          R"j("cellData":{"0":{"0":{"f":"=1/B1:B2","v":"#DIV/0!","t":4,"spillRef":"A1:A2"}},"1":{"0":{"v":"#DIV/0!","t":4},"1":{"v":"#DIV/0!","t":4}}})j")),
      "xl/worksheets/sheet1.xml");
  EXPECT_NE(errors.find(R"(<c r="A1" cm="1" t="e"><f t="array" ref="A1:A2">1/B1:B2</f><v>#DIV/0!</v></c>)"), std::string::npos) << errors;
  EXPECT_NE(errors.find(R"(<c r="A2" t="e"><v>#DIV/0!</v></c>)"), std::string::npos) << errors;
  EXPECT_NE(errors.find(R"(<c r="B2" t="inlineStr">)"), std::string::npos) << errors;

  // Legacy arrays and a spill range without a formula get no metadata; the part is there only when used.
  const testing::Package plain = testing::buildPackage(testing::oneSheet(
      R"j("cellData":{"0":{"0":{"f":"=B1:B2*2","v":2,"arrayRef":"A1:A2"},"1":{"v":3,"spillRef":"B1:B2"}}})j"));
  const std::string plainSheet = testing::partText(plain, "xl/worksheets/sheet1.xml");
  EXPECT_NE(plainSheet.find(R"(<c r="A1"><f t="array" ref="A1:A2">B1:B2*2</f><v>2</v></c><c r="B1"><v>3</v></c>)"), std::string::npos)
      << plainSheet;
  for (const std::string& name : testing::entryNames(plain)) EXPECT_NE(name, "xl/metadata.xml");
}

std::string metadataXml(std::string_view types, std::string_view future, std::string_view cells) {
  return std::string("<metadata xmlns=\"") + readtest::kMainNs +
         "\" xmlns:xda=\"http://schemas.microsoft.com/office/spreadsheetml/2017/dynamicarray\"><metadataTypes>" +
         std::string(types) + "</metadataTypes>" + std::string(future) + "<cellMetadata>" + std::string(cells) +
         "</cellMetadata></metadata>";
}

TEST(XlsxDynamicArrays, ReadAsSpillsOnlyWhenTheMetadataSaysDynamic) {
  const std::string dynamicType = R"(<metadataType name="XLDAPR" minSupportedVersion="120000"/>)";
  const std::string otherType = R"(<metadataType name="XLRICHVALUE" minSupportedVersion="120000"/>)";
  const auto future = [](const char* flag) {
    return std::string(R"(<futureMetadata name="XLDAPR" count="1"><bk><extLst><ext uri="{bdbb8cdc-fa1e-496e-a857-3c3f30c029c3}">)") +
           "<xda:dynamicArrayProperties fDynamic=\"" + flag + "\" fCollapsed=\"0\"/></ext></extLst></bk></futureMetadata>";
  };
  const std::string pointing = R"(<bk><rc t="1" v="0"/></bk>)";
  const struct {
    std::string metadata;  // empty: no metadata part
    const char* cm;
    const char* key;
  } cases[] = {
      {metadataXml(dynamicType, future("1"), pointing), "1", "spillRef"},
      // The second record points at the dynamic-array type, listed second.
      {metadataXml(otherType + dynamicType, future("1"), R"(<bk><rc t="1" v="0"/></bk><bk><rc t="2" v="0"/></bk>)"), "2", "spillRef"},
      {metadataXml(otherType + dynamicType, future("1"), R"(<bk><rc t="1" v="0"/></bk><bk><rc t="2" v="0"/></bk>)"), "1", "arrayRef"},
      {metadataXml(dynamicType, future("0"), pointing), "1", "arrayRef"},
      {metadataXml(dynamicType, future("1"), pointing), "2", "arrayRef"},  // no such record
      {metadataXml(dynamicType, future("1"), pointing), "x", "arrayRef"},
      {"", "1", "arrayRef"},
  };
  for (const auto& c : cases) {
    readtest::Parts extra;
    if (!c.metadata.empty()) extra["xl/metadata.xml"] = c.metadata;
    const auto doc = readtest::importParts(readtest::oneSheet(
        std::string(R"(<sheetData><row r="1"><c r="A1" cm=")") + c.cm + R"("><f t="array" ref="A1:A2">B1:B2*2</f><v>2</v></c></row></sheetData>)",
        extra));
    const rapidjson::Value* a1 = readtest::cellAt(readtest::firstSheet(doc), 0, 0);
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(readtest::jsonText(*a1), std::string(R"({"f":"=B1:B2*2",")") + c.key + R"(":"A1:A2","v":2})") << c.cm << " " << c.metadata;
  }
}

TEST(XlsxDynamicArrays, ARoundTripSpillsAgainAndResizes) {
  const std::string snapshot = importXlsx(testing::buildPackage(testing::oneSheet(kSpilledCells)), "Book.xlsx");
  calc::workbook::CalcWorkbook book(snapshot);
  const auto number = [&](int row, int column) {
    const calc::Value v = book.value(0, row, column);
    return v.isNumber() ? v.number : -1;
  };
  EXPECT_EQ(number(0, 1), 2);
  EXPECT_EQ(number(1, 1), 4);
  EXPECT_EQ(number(2, 1), 6);
  // A shorter input range: the spill shrinks and B3 is not left holding a constant.
  book.setFormula(0, 0, 1, "=A1:A2*2", true);
  book.recalculate();
  EXPECT_EQ(number(1, 1), 4);
  EXPECT_TRUE(book.value(0, 2, 1).isBlank());
  // And grows over blank cells.
  book.setValue(0, 3, 0, calc::Value::fromNumber(4));
  book.setFormula(0, 0, 1, "=A1:A4*2", true);
  book.recalculate();
  EXPECT_EQ(number(3, 1), 8);
}

}  // namespace
}  // namespace tovals
