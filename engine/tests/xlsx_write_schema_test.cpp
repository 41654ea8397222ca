// Written packages checked by the offline package and schema checker (native builds only; skipped
// when python3, xmllint or the checker are missing).
#include <gtest/gtest.h>

#ifndef __EMSCRIPTEN__

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "xlsx_write_test_support.h"

namespace tovals {
namespace {

using namespace tovals::testing;

constexpr const char* kChecker = TOVALS_SHARED_DIR "/tools/ooxml_check.py";

bool checkerAvailable() {
    return std::ifstream(kChecker).good() && std::system("command -v python3 >/dev/null 2>&1 && command -v xmllint >/dev/null 2>&1") == 0;
}

int checkPackage(const Package& package, const std::string& name) {
    const std::string path = ::testing::TempDir() + "tovals_write_" + std::to_string(getpid()) + "_" + name + ".xlsx";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
    }
    const int status = std::system(("python3 " + std::string(kChecker) + " --quiet '" + path + "'").c_str());
    std::remove(path.c_str());
    return status;
}

TEST(XlsxWriteSchema, WrittenPackagesPassThePackageAndSchemaCheck) {
    if (!checkerAvailable()) GTEST_SKIP() << "python3, xmllint or the checker is missing";
    struct Case {
        const char* name;
        std::string json;
    };
    const Case cases[] = {
        {"empty", R"({"sheets":{}})"},
        {"plain", R"({"sheetOrder":["a","gone","b"],"sheets":{"a":{"name":"One","cellData":{"0":{"0":{"v":1},"1":{"v":"x"},"2":{"v":true}}}},"b":{"name":"Two","hidden":1}}})"},
        {"everything",
         R"({"date1904":true,"styles":{"a":{"ff":"Arial","fs":12,"bl":1,"it":1,"ul":{"s":1},"st":{"s":1},"cl":{"rgb":"#ff0000"},"bg":{"rgb":"#00ff00"},)"
         R"("ht":2,"vt":2,"tb":3,"n":{"pattern":"dd/mm/yyyy"},"bd":{"t":{"s":9,"cl":{"rgb":"#0000ff"}},"l":{"s":99},"b":{"s":1},"r":{"s":13}}},"b":{"n":{"pattern":"0.00%"},"bg":{"rgb":"bad"}}},)"
         R"("sheets":{"s":{"name":"A & <B>","tabColor":"#abc","defaultRowHeight":19,)"
         R"("freeze":{"xSplit":1,"ySplit":2,"startRow":2,"startColumn":1},)"
         R"("columnData":{"0":{"w":110},"1":{"w":110},"2":{"w":90,"hd":1},"16384":{"w":5}},)"
         R"("rowData":{"0":{"h":20},"3":{"hd":1},"5":{"h":1e9}},)"
         R"("mergeData":[{"startRow":0,"endRow":1,"startColumn":3,"endColumn":4},{"startRow":0,"endRow":3000000,"startColumn":0,"endColumn":0}],)"
         R"("cellData":{"0":{"0":{"v":"a\u0001b\ud800","s":"a"},"1":{"v":2.5,"s":"b","f":"=A2*2"},"2":{"s":{"bl":1}},"3":{"v":"Hi there",)"
         R"("_xlsxRuns":[{"text":"Hi ","rPr":"<rPr><b/><sz val=\"11\"/></rPr>"},{"text":"there","rPr":" i=\"1\" color=\"#00ff00\""}]},)"
         R"("4":{"v":"abc","t":2},"5":{"v":1e21},"6":{"p":{"body":{"dataStream":"rich\r\n"}}},"7":{"v":"Hi","_xlsxRuns":[{"text":"Hi","rPr":"<rPr><bogus/></rPr>"}]}},)"
         R"("2000000":{"0":{"v":1}},"1":{"20000":{"v":1},"16383":{"v":"last"}}}}}})"},
        {"dynamic array", R"({"sheets":{"s":{"name":"S","cellData":{"0":{"0":{"v":1},"1":{"f":"=A1:A2*2","v":2,"spillRef":"B1:B2"}},)"
                          R"("1":{"0":{"v":2},"1":{"v":4}}}}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkPackage(buildPackage(c.json), c.name), 0);
    }
}

}  // namespace
}  // namespace tovals

#endif
