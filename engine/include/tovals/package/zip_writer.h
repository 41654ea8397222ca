#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovals {

// One part of an archive being written. The uncompressed bytes are not kept: the caller owns them,
// so a large sheet part is never held twice while the archive is assembled.
struct ZipEntry {
    std::string name;                      // part name, UTF-8, without a leading "/"
    std::uint32_t crc32 = 0;               // CRC-32 of the uncompressed data
    std::uint64_t size = 0;                // uncompressed size in bytes
    std::vector<std::uint8_t> compressed;  // raw DEFLATE stream of the data
    std::uint32_t offset = 0;              // local header offset, filled by assembleZip
};

// A part to write, by reference to bytes that outlive the call.
struct ZipSource {
    std::string name;
    std::span<const std::uint8_t> data;
};

inline constexpr std::size_t kZipMaxEntries = 65535;

// Compresses `data` once (raw DEFLATE, level 6) and computes its CRC.
ZipEntry compressZipEntry(std::string name, std::span<const std::uint8_t> data);
ZipEntry compressZipEntry(std::string name, std::string_view text);

// Fills each entry's offset and writes the archive into one buffer of exactly its final size.
// Throws EngineError beyond the container's limits (65,535 entries, 4 GiB sizes and offsets).
std::vector<std::uint8_t> assembleZip(std::span<ZipEntry> entries);

// compressZipEntry for every source, then assembleZip.
std::vector<std::uint8_t> buildZip(std::span<const ZipSource> sources);

}  // namespace tovals
