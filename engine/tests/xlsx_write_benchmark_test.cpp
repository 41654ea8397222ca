// A benchmark run by hand: prints figures for writing a 100,000 x 20 workbook, and never fails on time.
//   engine_tests --gtest_also_run_disabled_tests --gtest_filter='XlsxWriteBenchmark.*'
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "xlsx_write_test_support.h"

namespace tovals {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Like a saved workbook: numbers with fractions, short texts, every other column styled.
std::string largeSnapshot(int rows, int columns) {
    std::string json = R"({"id":"bench","sheetOrder":["s1"],"styles":{"st1":{"bl":1},"st2":{"n":{"pattern":"0.00"}}},)"
                       R"("sheets":{"s1":{"id":"s1","name":"Data","cellData":{)";
    // Sets aside 36 bytes a cell, 72 MB for 100,000 x 20, to spare the repeated copying of a
    // growing string. The cast comes first so that the product is computed in std::size_t, not
    // int.
    json.reserve(static_cast<std::size_t>(rows) * columns * 36);
    for (int r = 0; r < rows; ++r) {
        if (r) json += ',';
        json += '"' + std::to_string(r) + "\":{";
        for (int c = 0; c < columns; ++c) {
            if (c) json += ',';
            json += '"' + std::to_string(c) + "\":{\"v\":";
            if (c % 4 == 3) {
                json += "\"item " + std::to_string(r * 31 + c) + "\",\"t\":1";
            } else {
                // std::to_string prints six decimals: row 1, column 1 gives 1.251000.
                json += std::to_string(r * 1.25 + c * 0.001);
                json += ",\"t\":2";
            }
            // Columns 0, 4, 8 take st1 and 2, 6, 10 take st2; the text columns 3, 7, 11 are odd
            // and stay unstyled.
            if (c % 2 == 0) json += c % 4 == 0 ? ",\"s\":\"st1\"" : ",\"s\":\"st2\"";
            json += '}';
        }
        json += '}';
    }
    // Closes cellData, s1, sheets and the snapshot.
    json += "}}}}";
    return json;
}

TEST(XlsxWriteBenchmark, DISABLED_LargeWorkbook) {
    const std::string json = largeSnapshot(100000, 20);
    std::printf("snapshot JSON: %.1f MB\n", static_cast<double>(json.size()) / 1e6);

    // Each figure is printed inside its block and the clock restarted after it, so freeing a
    // parsed document counts in neither figure.
    auto start = Clock::now();
    {
        rapidjson::Document doc;
        // The iterative flag keeps the nesting on rapidjson's own stack instead of recursing; the
        // next block drops this flag alone, so the two figures isolate its cost.
        doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag>(json.data(), json.size());
        ASSERT_FALSE(doc.HasParseError());
        std::printf("rapidjson DOM (iterative, full precision): %.3f s\n", secondsSince(start));
    }
    start = Clock::now();
    {
        rapidjson::Document doc;
        doc.Parse<rapidjson::kParseFullPrecisionFlag>(json.data(), json.size());
        std::printf("rapidjson DOM (recursive, full precision): %.3f s\n", secondsSince(start));
    }
    start = Clock::now();
    {
        rapidjson::Document doc;
        doc.Parse(json.data(), json.size());
        std::printf("rapidjson DOM (default flags): %.3f s\n", secondsSince(start));
    }
    start = Clock::now();
    {
        const auto doc = nlohmann::json::parse(json);
        std::printf("nlohmann DOM: %.3f s\n", secondsSince(start));
    }
    start = Clock::now();
    // Timed from JSON text to finished package bytes, including any parsing buildXlsx does.
    const std::vector<std::uint8_t> package = buildXlsx(json);
    std::printf("buildXlsx: %.3f s, %.1f MB package\n", secondsSince(start), static_cast<double>(package.size()) / 1e6);
    const ZipArchive zip = openZip(package);
    const ZipEntryInfo* sheet = findZipEntry(zip, "xl/worksheets/sheet1.xml");
    // ASSERT leaves the test here, before the null pointer would be dereferenced.
    ASSERT_NE(sheet, nullptr);
    std::printf("sheet XML: %.1f MB\n", static_cast<double>(sheet->size) / 1e6);
}

}  // namespace
}  // namespace tovals
