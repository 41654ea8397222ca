/*
 * Builds a whole PNG in memory. makePng fills raw scanlines from the size and the seed, compresses
 * them with zlib and wraps header, data and end mark in chunks, with lengths, dimensions and CRCs
 * in big-endian order.
 */
#include "bench_png.h"

#include <zlib.h>

#include <string_view>

#include "tovals/error.h"

namespace tovals::bench {
namespace {

// The shifts give the most significant byte first whatever the host's byte order: 320 goes out as
// 00 00 01 40.
void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// Length, type, data and the CRC over type and data.
void appendChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC must leave out the four length bytes, so it starts at typeStart. The pointer is
    // taken after both inserts, which may move the buffer.
    const uLong crc = ::crc32(0L, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> makePng(int size, std::uint32_t seed) {
    const auto side = static_cast<std::uint32_t>(size);
    // The cast keeps the low eight bits: seed 5 gives 375, stored as 119. The gradients below wrap
    // past 255 in the same way.
    const std::uint8_t red = static_cast<std::uint8_t>(seed * 67 + 40);
    const std::uint8_t green = static_cast<std::uint8_t>(seed * 131 + 90);
    const std::uint8_t blue = static_cast<std::uint8_t>(seed * 29 + 160);

    // Each scanline starts with its filter byte (0: none).
    std::vector<std::uint8_t> raw;
    raw.reserve(side * (side * 3 + 1));
    for (std::uint32_t y = 0; y < side; ++y) {
        raw.push_back(0);
        for (std::uint32_t x = 0; x < side; ++x) {
            // Two pixels of every eight, one further left on each row: with seed 0, row 0 has x =
            // 0, 1, 8, 9 and row 1 has x = 0, 7, 8.
            const bool stripe = (x + y + seed) % 8 < 2;
            raw.push_back(stripe ? 255 : static_cast<std::uint8_t>(red + x * 4));
            raw.push_back(stripe ? 255 : static_cast<std::uint8_t>(green + y * 4));
            raw.push_back(stripe ? 255 : blue);
        }
    }
    std::vector<std::uint8_t> deflated(compressBound(static_cast<uLong>(raw.size())));
    // Goes in as the room available and comes back as the bytes used.
    uLongf deflatedSize = static_cast<uLongf>(deflated.size());
    if (compress2(deflated.data(), &deflatedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        throw EngineError("cannot compress a picture");
    }
    deflated.resize(deflatedSize);

    std::vector<std::uint8_t> header;
    appendBigEndian(header, side);
    appendBigEndian(header, side);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits per channel, RGB, deflate, no filter set, no interlace

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", deflated);
    appendChunk(png, "IEND", {});
    return png;
}

}  // namespace tovals::bench
