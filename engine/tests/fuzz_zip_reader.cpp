// libFuzzer target: any bytes must open and read as an archive or fail with EngineError.
// Built with -DTOVALS_FUZZ=ON under clang; run as: fuzz_zip_reader -max_len=65536 CORPUS_DIR

#include <cstddef>
#include <cstdint>
#include <span>

#include "tovals/error.h"
#include "tovals/package/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const tovals::ZipArchive zip = tovals::openZip(std::span(data, size));
        for (const tovals::ZipEntryInfo& entry : zip.entries) {
            try {
                tovals::readZipEntry(zip, entry);
            } catch (const tovals::EngineError&) {
            }
        }
        tovals::readPartText(zip, "xl/workbook.xml");
    } catch (const tovals::EngineError&) {
    }
    return 0;
}
