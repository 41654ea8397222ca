// Sheet parts are compressed while they are written; the result must not depend on it.
#include <gtest/gtest.h>

#include "tovals/package/zip_reader.h"
#include "xlsx/write/part_compression.h"
#include "xlsx/write/shared_strings.h"
#include "xlsx/write/snapshot_json.h"
#include "xlsx/write/style_registry.h"
#include "xlsx/write/worksheet.h"
#include "xlsx_write_test_support.h"
#include "zip_test_support.h"

namespace tovals {
namespace {

using namespace tovals::testing;
using namespace tovals::xlsxwrite;

ZipEntry compressInPieces(std::string_view text, std::size_t piece) {
    PartCompressor compressor("xl/worksheets/sheet1.xml");
    for (std::size_t at = 0; at < text.size(); at += piece) compressor.append(text.substr(at, piece));
    return compressor.finish();
}

TEST(PartCompressor, SameStreamWhateverThePiecesAndItReadsBack) {
    // Small parts go in one pass; from two 4 MiB slices on they are cut natively.
    for (const std::size_t size : {std::size_t{200000}, std::size_t{9} << 20}) {
        const std::string text = sheetLikeText(size);
        const ZipEntry whole = compressPart("xl/worksheets/sheet1.xml", text);
        for (const std::size_t piece : {std::size_t{777}, std::size_t{1} << 20, text.size()}) {
            const ZipEntry pieces = compressInPieces(text, piece);
            EXPECT_TRUE(pieces.compressed == whole.compressed) << size << " bytes in pieces of " << piece;
            EXPECT_EQ(pieces.crc32, whole.crc32);
            EXPECT_EQ(pieces.size, text.size());
        }
        std::vector<ZipEntry> entries{whole};
        const Bytes archive = assembleZip(entries);
        EXPECT_EQ(readPartText(openZip(archive), "xl/worksheets/sheet1.xml"), text) << size;
    }
}

// A sheet of about 3 MB of XML, so it is drained several times.
std::string largeSheetSnapshot() {
    std::string cells;
    for (int row = 0; row < 20000; ++row) {
        const std::string r = std::to_string(row);
        if (row) cells += ',';
        cells += '"';
        cells += r;
        cells += R"(":{"0":{"v":)" + std::to_string(row * 3) + R"(,"s":"b"},"1":{"v":"a & b )";
        cells += r;
        cells += R"("},"3":{"f":"=A)" + std::to_string(row + 1) + R"(*2","v":)" + std::to_string(row * 6) + "}}";
    }
    return oneSheet("\"cellData\":{" + cells + "},\"mergeData\":[{\"startRow\":0,\"endRow\":1,\"startColumn\":0,"
                    "\"endColumn\":1}],\"columnData\":{\"2\":{\"w\":120}}",
                    "\"styles\":{\"b\":{\"bl\":1}}");
}

TEST(XlsxWriteStreaming, DrainedSheetEqualsTheSheetBuiltWhole) {
    const std::string json = largeSheetSnapshot();
    SnapshotDom dom;
    parseSnapshotJson(dom, json);
    const JsonValue& doc = dom.doc;
    WorksheetInput input;
    input.sheet = member(member(&doc, "sheets"), "s1");
    ASSERT_NE(input.sheet, nullptr);
    input.cells = dom.cellsOf(input.sheet);
    ASSERT_NE(input.cells, nullptr);
    EXPECT_EQ(input.cells->rows.size(), 20000u);
    input.selected = true;

    StyleRegistry styles = buildStyleRegistry(member(&doc, "styles"));
    SharedStringTable strings;
    CellWriter cells{styles, strings, {}, {}, {}};
    std::string whole;
    buildWorksheetXml(whole, input, cells);

    std::string drained;
    std::size_t drains = 0;
    cells.drain = [&](std::string& text) {
        EXPECT_GE(text.size(), kDrainBytes);
        drained += text;
        text.clear();
        ++drains;
    };
    std::string tail;
    buildWorksheetXml(tail, input, cells);
    drained += tail;
    EXPECT_GE(drains, 2u);
    EXPECT_LT(tail.size(), kDrainBytes + 4096);
    EXPECT_EQ(drained, whole);
    // The package holds the same text.
    EXPECT_EQ(partText(buildPackage(json), "xl/worksheets/sheet1.xml"), whole);
}

}  // namespace
}  // namespace tovals
