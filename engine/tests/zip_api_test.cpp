#include "tovals/api/zip_api.h"

#include <gtest/gtest.h>

#include "tovals/package/zip_reader.h"
#include "tovals/package/zip_writer.h"
#include "zip_test_support.h"

namespace tovals {
namespace {

using namespace tovals::testing;

TEST(ZipApi, BuildsThenListsAndReadsBack) {
    const BytesResult built = zipBuildFromJson(
        R"([{"name":"xl/workbook.xml","text":"<workbook/>"},{"name":"d\u00e9j\u00e0 \"q\".txt","text":"caf\u00e9\n"},)"
        R"({"name":"empty.txt","text":""}])");
    ASSERT_TRUE(built.ok) << built.error;
    EXPECT_TRUE(built.error.empty());

    const std::string listed = zipListEntriesJson(built.value);
    const ZipArchive zip = openZip(built.value);
    std::string expected = R"({"ok":true,"value":[)";
    const char* names[] = {R"("xl/workbook.xml")", "\"d\xC3\xA9j\xC3\xA0 \\\"q\\\".txt\"", R"("empty.txt")"};
    for (std::size_t i = 0; i < zip.entries.size(); ++i) {
        const ZipEntryInfo& e = zip.entries[i];
        if (i) expected += ',';
        expected += std::string("{\"name\":") + names[i] + ",\"method\":8,\"compressedSize\":" +
                    std::to_string(e.compressedSize) + ",\"size\":" + std::to_string(e.size) +
                    ",\"crc32\":" + std::to_string(e.crc32) + "}";
    }
    EXPECT_EQ(listed, expected + "]}");

    EXPECT_EQ(zipReadTextJson(built.value, "d\xC3\xA9j\xC3\xA0 \"q\".txt"),
              "{\"ok\":true,\"value\":\"caf\xC3\xA9\\n\"}");
    EXPECT_EQ(zipReadTextJson(built.value, "empty.txt"), R"({"ok":true,"value":""})");
    EXPECT_EQ(zipReadTextJson(built.value, "missing.xml"), R"({"ok":true,"value":null})");
}

TEST(ZipApi, CrcsAreListedUnsigned) {
    const Bytes data = toBytes("123456789");  // CRC 0xCBF43926, above 2^31
    const std::vector<ZipSource> one{{"n.txt", data}};
    EXPECT_NE(zipListEntriesJson(buildZip(one)).find("\"crc32\":3421780262"), std::string::npos);
}

TEST(ZipApi, FailuresComeBackAsErrorJson) {
    const Bytes garbage = randomBytes(64, 9);
    EXPECT_EQ(zipListEntriesJson(garbage),
              R"({"ok":false,"error":"not a ZIP archive: end of central directory not found"})");
    EXPECT_EQ(zipReadTextJson({}, "x"), R"({"ok":false,"error":"not a ZIP archive: the data is empty"})");

    Bytes bad = rawArchive({{"q\"uote.xml", toBytes("data")}});
    setU16(bad, getU32(bad, bad.size() - 22 + 16) + 10, 12);
    EXPECT_EQ(zipReadTextJson(bad, "q\"uote.xml"),
              R"({"ok":false,"error":"zip: entry q\"uote.xml: unsupported compression method 12"})");

    const std::pair<const char*, const char*> builds[] = {
        {"", "zipBuild: invalid JSON: "},
        {"[{\"name\":\"a\",", "zipBuild: invalid JSON: "},
        {R"({"name":"a","text":"b"})", "zipBuild: expected a JSON array of entries"},
        {R"([1])", "zipBuild: entry 1 is not an object"},
        {R"([{"name":"a","text":"b"},{"name":"c"}])", "zipBuild: entry 2 needs a text \"text\""},
        {R"([{"name":7,"text":"b"}])", "zipBuild: entry 1 needs a text \"name\""},
        {R"([{"name":"","text":"b"}])", "zip: an entry has an empty name"},
    };
    for (const auto& [json, message] : builds) {
        const BytesResult r = zipBuildFromJson(json);
        EXPECT_FALSE(r.ok) << json;
        EXPECT_TRUE(r.value.empty()) << json;
        EXPECT_EQ(r.error.rfind(message, 0), 0u) << json << " gave: " << r.error;
    }
}

}  // namespace
}  // namespace tovals
