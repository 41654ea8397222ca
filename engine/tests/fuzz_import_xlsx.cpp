// libFuzzer target: importXlsx must read any input or fail with EngineError, never crash or hang.
// The bytes are tried as a whole archive, and (since mutated archives mostly fail their CRC) also as
// the XML of every part inside an otherwise valid workbook, so the scanners see the mutations.
// Built with -DTOVALS_FUZZ=ON under clang; scripts/fuzz-import-xlsx runs it over the corpus.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "tovals/package/zip_writer.h"
#include "tovals/xlsx/xlsx.h"

namespace {

std::vector<std::uint8_t> workbookAround(std::string_view xml) {
    const std::string workbook =
        "<workbook xmlns:r=\"r\"><workbookPr date1904=\"1\"/><sheets><sheet name=\"a\" r:id=\"rId1\">"
        "<sheetTab rgb=\"FF00FF00\"/></sheet><sheet name=\"b\" r:id=\"rId2\"/></sheets></workbook>";
    const std::string rels =
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/../worksheets/sheet2.xml\"/></Relationships>";
    std::vector<tovals::ZipEntry> entries;
    entries.push_back(tovals::compressZipEntry("xl/workbook.xml", std::string_view(workbook)));
    entries.push_back(tovals::compressZipEntry("xl/_rels/workbook.xml.rels", std::string_view(rels)));
    for (const char* name : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/styles.xml",
                             "xl/sharedStrings.xml", "xl/theme/theme1.xml"}) {
        entries.push_back(tovals::compressZipEntry(name, xml));
    }
    return tovals::assembleZip(entries);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return tovals::testing::fuzzArchiveOrPart(
        data, size, [](std::span<const std::uint8_t> bytes) { tovals::importXlsx(bytes, "fuzz.xlsx"); }, workbookAround);
}
