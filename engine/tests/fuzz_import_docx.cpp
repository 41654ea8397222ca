// libFuzzer target: importDocx must read any input or fail with EngineError, never crash, hang or
// grow memory out of proportion. The bytes are tried as a whole archive, and (since mutated archives
// mostly fail their CRC) also as the main document and its relationships inside an otherwise valid
// package with a picture, so the body scanner and the picture placement see the mutations.
// Built with -DTOVALS_FUZZ=ON under clang; scripts/fuzz-import-docx runs it over the corpus.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tovals/docx/docx.h"
#include "fuzz_support.h"
#include "tovals/package/zip_writer.h"

namespace {

std::vector<std::uint8_t> documentAround(std::string_view xml) {
    const std::string rels =
        "<Relationships><Relationship Id=\"rId1\" Type=\"x/image\" Target=\"media/a.png\"/>"
        "<Relationship Id=\"rId2\" Type=\"x/image\" Target=\"/word/media/../media/b.jpg\"/></Relationships>";
    std::vector<tovals::ZipEntry> entries;
    entries.push_back(tovals::compressZipEntry("word/document.xml", xml));
    entries.push_back(tovals::compressZipEntry("word/_rels/document.xml.rels", std::string_view(rels)));
    entries.push_back(tovals::compressZipEntry("word/media/a.png", std::string_view("png")));
    entries.push_back(tovals::compressZipEntry("word/media/b.jpg", std::string_view("jpg")));
    return tovals::assembleZip(entries);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return tovals::testing::fuzzArchiveOrPart(
        data, size, [](std::span<const std::uint8_t> bytes) { tovals::importDocx(bytes, "fuzz.docx"); }, documentAround);
}
