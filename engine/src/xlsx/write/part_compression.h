#pragma once
// Compressing one package part into its ZIP entry, while the part is written.
#include <string>
#include <string_view>

#include "tovals/package/zip_writer.h"

// The WebAssembly build comes in two kinds: with threads (where the page may share memory) and
// without; the one without compresses every part in a single pass.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TOVALS_SINGLE_THREAD_DEFLATE 1
#endif

#ifdef TOVALS_SINGLE_THREAD_DEFLATE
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
// per core in flight; a build without threads compresses in one pass.
class PartCompressor {
public:
    explicit PartCompressor(std::string name);
    void append(std::string_view text);
    ZipEntry finish();

#ifdef TOVALS_SINGLE_THREAD_DEFLATE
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
    bool sliced_ = false;
    ZipEntry entry_;
#endif
};

// A whole part at once.
ZipEntry compressPart(std::string name, std::string_view text);

// How many threads compress a large part (1 in a build without threads); starts them if need be.
unsigned compressionThreads();

}  // namespace tovals::xlsxwrite
