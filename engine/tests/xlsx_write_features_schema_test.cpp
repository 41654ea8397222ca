// Packages with every feature, and with damaged feature records, checked by the offline package and
// schema checker (native builds only; skipped when python3, xmllint or the checker are missing).
#include <gtest/gtest.h>

#ifndef __EMSCRIPTEN__

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "xlsx_write_features_test_support.h"
#include "xlsx_write_test_support.h"

namespace tovals {
namespace {

using namespace tovals::testing;

constexpr const char* kChecker = TOVALS_SHARED_DIR "/tools/ooxml_check.py";

bool checkerAvailable() {
    return std::ifstream(kChecker).good() &&
           std::system("command -v python3 >/dev/null 2>&1 && command -v xmllint >/dev/null 2>&1") == 0;
}

int checkPackage(const Package& package, const std::string& name) {
    // Named by process too: other builds of these tests may run at the same time.
    const std::string path = ::testing::TempDir() + "tovals_write_features_" + std::to_string(getpid()) + "_" + name + ".xlsx";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
    }
    const int status = std::system(("python3 " + std::string(kChecker) + " --quiet '" + path + "'").c_str());
    std::remove(path.c_str());
    return status;
}

std::string featureWorkbook() {
    return R"({"sheetOrder":["s1","s2","s3"],"definedNames":[{"name":"Total","formulaOrRefString":"Sheet1!$A$1:$B$2"},)"
           R"({"name":"Local","formulaOrRefString":"=Sheet2!$B$3","comment":"c & d","hidden":true,"localSheetId":2}],)"
           R"("tovalsDrawings":{"wb":{"s1":[)" + pictureRecord("p1", kPngUrl, 1, 1) + "," + chartRecord("c1") + "],"
           R"("s3":[)" + pictureRecord("p<2>", kPngUrl, 0, 0) + "," + pictureRecord("p3", kJpegUrl, 3, 3) + R"(]}},)"
           R"("sheets":{"s1":{)" + everyFeatureSheet("Sheet1") + R"(},"s2":{"name":"Sheet2",)"
           R"("cellData":{"2":{"1":{"v":"go","p":{"body":{"dataStream":"go\r\n","customRanges":[{"rangeType":0,"rangeId":"r",)"
           R"("startIndex":0,"endIndex":1,"properties":{"url":"https://example.org/"}}]}}}}},)"
           R"("tables":[{"displayName":"Raw","name":"Raw","ref":"A1:A3","rawAttrs":"xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"7\" name=\"Raw\" displayName=\"Raw\" ref=\"A1:A3\"",)"
           R"("rawBody":"<autoFilter ref=\"A1:A3\"/><tableColumns count=\"1\"><tableColumn id=\"1\" name=\"H\"/></tableColumns><tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" showLastColumn=\"0\" showRowStripes=\"1\" showColumnStripes=\"0\"/>"}]},)"
           R"("s3":{"name":"Sheet3","comments":[{"ref":"C3","author":"Bo","text":"third"}]}}})";
}

// Every feature record damaged in some way: the package must still be clean.
std::string damagedWorkbook() {
    return R"({"definedNames":[{"name":"","formulaOrRefString":"A1"},{"name":"X"},{"name":"Y","formulaOrRefString":"S!A1","localSheetId":9},)"
           R"({"name":"Z","formulaOrRefString":"1","localSheetId":"x"},{"name":"z","formulaOrRefString":"2"},7],)"
           R"("tovalsDrawings":{"wb":{"s":[{"drawingType":0,"source":"data:image/svg+xml,<svg/>"},{"source":"https://example.org/a.png"},)"
           R"({"source":"data:image/png;base64,!!!!"},{"source":"data:image/webp;base64,AAAA","column":-3,"row":1e12,"width":"wide",)"
           R"("sheetTransform":{"from":null,"to":[1]}},5,null],"gone":[)" + pictureRecord("q", kPngUrl, 0, 0) + R"(]},"w2":[]},)"
           R"("sheets":{"s":{"name":"S","cellData":{"0":{"0":{"v":1,"p":{"body":{"customRanges":[{"properties":{"url":""}},{"properties":7},3]}}}}},)"
           R"("hyperlinks":[{"row":-1,"column":0,"url":"https://a"},{"row":0,"column":0},{"row":0,"column":1,"url":"","external":true},)"
           R"({"row":2,"column":2,"url":"Sheet9!A1"},{"row":"3","column":0,"url":"x"},"bad"],)"
           R"("tables":[{"ref":"nonsense"},{"rawAttrs":"id=\"1\" <oops","rawBody":"<a>","ref":"B2:C4","columns":[{"id":1,"name":"Same"},{"id":2,"name":"same"}]},)"
           R"({"rawAttrs":"xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"3\" name=\"N\" displayName=\"N\" ref=\"E1:E2\"","rawBody":"<tableColumns count=\"1\"><tableColumn id=\"1\" name=\"H\"/></tableColumns","ref":"E1:E2"},4],)"
           R"("comments":[{"ref":"not a cell","text":"x"},{"ref":"b2","author":7,"text":"\u0001ctl"},{"text":"no ref"}],)"
           R"("protection":{"locked":true,"rawAttrs":"sheet=\"1\" bogus=\"<\" "},)"
           R"("autoFilter":{"ref":{"startRow":0,"endRow":-4,"startColumn":2,"endColumn":1},"filterColumns":[{"colId":-1},{"colId":1.5},{"colId":0,"customFilters":{"customFilters":[]}},)"
           R"({"colId":0,"filters":{}},{"colId":3,"customFilters":{"customFilters":[{"val":1,"operator":"near"},{"val":{}},{"val":1},{"val":2},{"val":3}]}},{"colId":4,"dynamicFilter":{}}]},)"
           R"("conditionalFormatting":[{"ranges":[],"rule":{"type":"cellIs","operator":"equal","value":1}},{"ranges":[{"startRow":0}],"rule":{"type":"cellIs","value":1}},)"
           R"({"ranges":[{"startRow":0,"endRow":0,"startColumn":0,"endColumn":0}],"priority":0.5,"rule":{"type":"top10"}},)"
           R"({"ranges":[{"startRow":0,"endRow":0,"startColumn":0,"endColumn":0}],"priority":1e300,"rule":{"type":"cellIs","operator":"between","value":[1]}},)"
           R"({"ranges":[{"startRow":0,"endRow":0,"startColumn":0,"endColumn":0},{"startRow":-1,"endRow":0,"startColumn":0,"endColumn":0}],"priority":-3,)"
           R"("rule":{"type":"cellIs","operator":"lessThan","value":"\"a<b\"","style":{"bg":"nonsense","bold":false}}},)"
           R"({"ranges":[{"startRow":0,"endRow":0,"startColumn":0,"endColumn":0}],"rule":{"type":"colorScale","config":[{"color":"FF000000","value":{"type":"min"}},{"color":"bad","value":{"type":"max"}}]}},)"
           R"({"ranges":[{"startRow":0,"endRow":0,"startColumn":0,"endColumn":0}],"rule":{"type":"dataBar","config":{"min":{"type":"num"},"positiveColor":7}}},)"
           R"({"ranges":[{"startRow":0,"endRow":0,"startColumn":0,"endColumn":0}]},3],)"
           R"("dataValidations":[{"type":"between","sqref":"A1"},{"type":"list","sqref":"nowhere"},{"type":"custom","sqref":"zz1 A0 XFE1 a1:$B$2","formula1":"A1<B1 ]]> &"},)"
           R"({"type":"decimal","sqref":"B1","formula1":"a<b & c"},{"type":"date"},9]}}})";
}

TEST(XlsxWriteFeaturesSchema, FeaturePackagesPassThePackageAndSchemaCheck) {
    if (!checkerAvailable()) GTEST_SKIP() << "python3, xmllint or the checker is missing";
    EXPECT_EQ(checkPackage(buildPackage(featureWorkbook()), "features"), 0);
    EXPECT_EQ(checkPackage(buildPackage(damagedWorkbook()), "damaged"), 0);
}

}  // namespace
}  // namespace tovals

#endif
