#include "xlsx/write/part_compression.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "tovals/error.h"

#ifndef __EMSCRIPTEN__
#include <atomic>
#include <thread>
#endif

namespace tovals::xlsxwrite {

#ifdef __EMSCRIPTEN__

ZipEntry compressPart(std::string name, std::string_view text) { return compressZipEntry(std::move(name), text); }

#else

namespace {

constexpr std::size_t kSliceBytes = std::size_t{4} << 20;
constexpr std::size_t kWindow = 32768;

struct Slice {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<std::uint8_t> deflated;
    uLong crc = 0;
    bool ok = false;
};

// One slice as a piece of a raw DEFLATE stream: the last one ends the stream, the others end on a
// byte boundary (sync flush) so the pieces can simply be joined.
void deflateSlice(std::string_view text, Slice& slice, bool last) {
    z_stream zs{};
    if (deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    const auto* bytes = reinterpret_cast<const Bytef*>(text.data());
    if (slice.begin > 0) {
        const std::size_t from = slice.begin > kWindow ? slice.begin - kWindow : 0;
        deflateSetDictionary(&zs, bytes + from, static_cast<uInt>(slice.begin - from));
    }
    const std::size_t size = slice.end - slice.begin;
    slice.deflated.resize(deflateBound(&zs, static_cast<uLong>(size)) + 16);
    zs.next_in = const_cast<Bytef*>(bytes + slice.begin);
    zs.avail_in = static_cast<uInt>(size);
    zs.next_out = slice.deflated.data();
    zs.avail_out = static_cast<uInt>(slice.deflated.size());
    const int rc = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
    slice.ok = last ? rc == Z_STREAM_END : (rc == Z_OK && zs.avail_in == 0 && zs.avail_out > 0);
    slice.deflated.resize(zs.total_out);
    deflateEnd(&zs);
    slice.crc = crc32(0, bytes + slice.begin, static_cast<uInt>(size));
}

}  // namespace

ZipEntry compressPart(std::string name, std::string_view text) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (cores == 1 || text.size() < 2 * kSliceBytes) return compressZipEntry(std::move(name), text);

    std::vector<Slice> slices((text.size() + kSliceBytes - 1) / kSliceBytes);
    for (std::size_t i = 0; i < slices.size(); ++i) {
        slices[i].begin = i * kSliceBytes;
        slices[i].end = std::min(text.size(), (i + 1) * kSliceBytes);
    }
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < slices.size(); i = next++) deflateSlice(text, slices[i], i + 1 == slices.size());
    };
    std::vector<std::thread> helpers;
    const std::size_t helperCount = std::min<std::size_t>(cores, slices.size()) - 1;
    for (std::size_t i = 0; i < helperCount; ++i) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();

    ZipEntry entry;
    entry.name = std::move(name);
    entry.size = text.size();
    std::size_t total = 0;
    for (const Slice& slice : slices) {
        if (!slice.ok) throw EngineError("zip: entry " + entry.name + ": compression failed");
        total += slice.deflated.size();
    }
    entry.compressed.reserve(total);
    uLong crc = 0;
    for (const Slice& slice : slices) {
        entry.compressed.insert(entry.compressed.end(), slice.deflated.begin(), slice.deflated.end());
        crc = crc32_combine(crc, slice.crc, static_cast<z_off_t>(slice.end - slice.begin));
    }
    entry.crc32 = static_cast<std::uint32_t>(crc);
    return entry;
}

#endif

}  // namespace tovals::xlsxwrite
