/*
 * Makes test data, compresses and checksums it with zlib itself, and lays out ZIP archives field
 * by field, so tests have a reference that owes nothing to the engine. rawArchive works in two
 * passes: the first writes local headers and data and notes where each entry landed, the second
 * writes the central directory from those notes, and the end records close the archive. The put
 * functions append little-endian integers, while the set and get functions patch or read them at a
 * given offset. errorOf turns an expected EngineError into its message.
 */
#pragma once

// Helpers shared by the ZIP tests: zlib used directly as the reference, and a hand-built archive
// for the layouts our writer never produces (stored entries, data descriptors, ZIP64, comments).

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tovals/error.h"

namespace tovals::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes toBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The standard fixes the output of mt19937, so a seed gives the same bytes on every platform. Each
// draw contributes its low 8 bits.
inline Bytes randomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

// Compressible text the size of a real sheet part: repeated rows with varying numbers.
inline std::string sheetLikeText(std::size_t approxBytes) {
    std::string out;
    // The loop stops after the row that reaches approxBytes, so the text can overshoot by part of
    // a row. The spare 64 bytes cover that: a row has 36 fixed characters, at most 5 digits of
    // value and its number twice, 61 in all for a ten-digit number.
    out.reserve(approxBytes + 64);
    std::mt19937 rng(7);
    for (int row = 1; out.size() < approxBytes; ++row) {
        out += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>" +
               std::to_string(rng() % 100000) + "</v></c></row>";
    }
    return out;
}

inline Bytes zlibDeflateRaw(const Bytes& data) {
    z_stream zs{};
    // Negative window bits ask for raw DEFLATE without the zlib header and trailer, which is the
    // form a ZIP entry holds. Level 6 matters as well, because the writer test compares these
    // bytes exactly.
    EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound leaves room for the worst case, so one deflate call with Z_FINISH can end the
    // stream. total_out then gives the real length.
    Bytes out(deflateBound(&zs, data.size()));
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// An empty vector may hand over a null pointer; zlib then returns 0, which is also the CRC of no
// bytes.
inline std::uint32_t zlibCrc(const Bytes& data) {
    return static_cast<std::uint32_t>(::crc32(0, data.data(), static_cast<uInt>(data.size())));
}

// Low byte first, with higher bits dropped: 0x04034B50 through putU32 becomes 50 4B 03 04.
inline void putU16(Bytes& out, std::uint64_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void putU32(Bytes& out, std::uint64_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, (v >> 16) & 0xFFFF);
}
inline void putU64(Bytes& out, std::uint64_t v) {
    putU32(out, v & 0xFFFFFFFF);
    putU32(out, v >> 32);
}
// Overwrites bytes in place; at and at + 1 must already exist, as nothing is checked here.
inline void setU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void setU32(Bytes& b, std::size_t at, std::uint32_t v) {
    setU16(b, at, static_cast<std::uint16_t>(v));
    setU16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
inline std::uint32_t getU32(const Bytes& b, std::size_t at) {
    // The top byte is widened before the shift, because a promoted int shifted by 24 would reach
    // the sign bit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::uint16_t getU16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

struct RawEntry {
    std::string name;
    Bytes data;
    bool deflate = true;
    bool descriptor = false;  // flag bit 3: sizes and CRC after the data, zero in the local header
    bool zip64 = false;       // sizes and offset in a ZIP64 extra field of the central directory
};

// An archive laid out by hand, independent of the writer under test.
inline Bytes rawArchive(const std::vector<RawEntry>& entries, std::string_view comment = {},
                        bool zip64End = false) {
    Bytes out;
    struct Placed {
        std::uint64_t offset, compressedSize, size;
        std::uint32_t crc;
    };
    std::vector<Placed> placed;
    for (const RawEntry& e : entries) {
        const Bytes body = e.deflate ? zlibDeflateRaw(e.data) : e.data;
        const std::uint32_t crc = zlibCrc(e.data);
        // Taken before the header is appended, so out.size() is the offset of this entry's local
        // header.
        placed.push_back({out.size(), body.size(), e.data.size(), crc});
        putU32(out, 0x04034B50);
        putU16(out, 20);
        putU16(out, e.descriptor ? 8 : 0);
        putU16(out, e.deflate ? 8 : 0);
        putU32(out, 0);  // time, date
        putU32(out, e.descriptor ? 0 : crc);
        putU32(out, e.descriptor ? 0 : body.size());
        putU32(out, e.descriptor ? 0 : e.data.size());
        putU16(out, e.name.size());
        // The four bytes are the id and the zero length written right after the name.
        putU16(out, 4);  // an unknown extra field, to prove the reader skips local extras
        out.insert(out.end(), e.name.begin(), e.name.end());
        putU16(out, 0xCAFE);
        putU16(out, 0);
        out.insert(out.end(), body.begin(), body.end());
        if (e.descriptor) {
            putU32(out, 0x08074B50);
            putU32(out, crc);
            putU32(out, body.size());
            putU32(out, e.data.size());
        }
    }
    const std::uint64_t directoryOffset = out.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        const Placed& p = placed[i];
        putU32(out, 0x02014B50);
        putU16(out, 20);
        putU16(out, 20);
        putU16(out, e.descriptor ? 8 : 0);
        putU16(out, e.deflate ? 8 : 0);
        putU32(out, 0);
        putU32(out, p.crc);
        // All ones in a 32-bit field tells the reader to take the value from the ZIP64 extra
        // field.
        putU32(out, e.zip64 ? 0xFFFFFFFF : p.compressedSize);
        putU32(out, e.zip64 ? 0xFFFFFFFF : p.size);
        putU16(out, e.name.size());
        // Four bytes of id and length, then three 8-byte values.
        putU16(out, e.zip64 ? 4 + 24 : 0);
        putU16(out, 0);
        putU16(out, 0);
        putU16(out, 0);
        putU32(out, 0);
        putU32(out, e.zip64 ? 0xFFFFFFFF : p.offset);
        out.insert(out.end(), e.name.begin(), e.name.end());
        if (e.zip64) {
            putU16(out, 0x0001);
            putU16(out, 24);
            // The extra field puts the uncompressed size first, the reverse of the order in the
            // header above.
            putU64(out, p.size);
            putU64(out, p.compressedSize);
            putU64(out, p.offset);
        }
    }
    const std::uint64_t directorySize = out.size() - directoryOffset;
    if (zip64End) {
        const std::uint64_t recordOffset = out.size();
        putU32(out, 0x06064B50);
        // The record's size leaves out its own signature and this field: 56 bytes in total less 12
        // is 44.
        putU64(out, 44);
        putU16(out, 45);
        putU16(out, 45);
        putU32(out, 0);
        putU32(out, 0);
        putU64(out, entries.size());
        putU64(out, entries.size());
        putU64(out, directorySize);
        putU64(out, directoryOffset);
        // The locator has a fixed length and sits directly before the ordinary end record, so a
        // reader can find the ZIP64 record through it.
        putU32(out, 0x07064B50);
        putU32(out, 0);
        putU64(out, recordOffset);
        putU32(out, 1);
    }
    putU32(out, 0x06054B50);
    putU32(out, 0);
    putU16(out, zip64End ? 0xFFFF : entries.size());
    putU16(out, zip64End ? 0xFFFF : entries.size());
    putU32(out, zip64End ? 0xFFFFFFFF : directorySize);
    putU32(out, zip64End ? 0xFFFFFFFF : directoryOffset);
    putU16(out, comment.size());
    out.insert(out.end(), comment.begin(), comment.end());
    return out;
}

// The message of the EngineError that `action` throws; fails the test when it throws nothing.
inline std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EngineError& e) {
        return e.what();
    }
    ADD_FAILURE() << "expected an EngineError";
    return {};
}

}  // namespace tovals::testing
