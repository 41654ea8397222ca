#pragma once
// Compressing one package part into its ZIP entry, while the part is written.
#include <string>
#include <string_view>

#include "tovals/package/zip_writer.h"

#ifdef __EMSCRIPTEN__
#include "tovals/package/deflate_sink.h"
#else
#include <cstdint>
#include <deque>
#include <future>
#include <vector>
#endif

namespace tovals::xlsxwrite {

// Raw DEFLATE at level 6 with the entry's CRC, fed piece by piece so a large part is never held
// whole. Natively a large part is cut into 4 MiB slices deflated on all cores and joined into one
// stream (each slice primed with the 32 KiB before it, so the ratio barely moves), at most one slice
// per core in flight; the WebAssembly build has no threads and compresses in one pass.
class PartCompressor {
public:
    explicit PartCompressor(std::string name);
    void append(std::string_view text);
    ZipEntry finish();

#ifdef __EMSCRIPTEN__
private:
    DeflateSink sink_;
#else
    struct Slice {
        std::vector<std::uint8_t> deflated;
        std::uint32_t crc = 0;
        std::size_t size = 0;
        bool ok = false;
    };

private:
    void startSlice(std::size_t size, bool last);
    void collectOldest();

    std::string name_;
    std::string pending_;  // text not yet handed to a slice
    std::string window_;   // the 32 KiB before pending_, the next slice's dictionary
    std::deque<std::future<Slice>> running_;
    std::size_t maxRunning_ = 1;
    bool sliced_ = false;
    ZipEntry entry_;
#endif
};

// A whole part at once.
ZipEntry compressPart(std::string name, std::string_view text);

}  // namespace tovals::xlsxwrite
