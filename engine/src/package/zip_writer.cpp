/*
 * Builds a ZIP archive in memory: each input is deflated into an entry, then the local headers
 * with their data, the central directory and the end record go into one buffer. Compression and
 * layout are separate steps, so entries made by compressZipEntry can be kept and handed to
 * assembleZip, which fills in their offsets before it writes a byte. buildZip runs both steps for
 * a list of sources. The plain 16-bit and 32-bit ZIP fields are used, and input that doesn't fit
 * them throws EngineError.
 */
#include "tovals/package/zip_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "tovals/error.h"
#include "tovals/package/deflate_sink.h"
#include "zip_format.h"

namespace tovals {
namespace {

using namespace zipformat;

// 0xFFFFFFFF is the marker for a ZIP64 field, so the largest plain value is one less.
constexpr std::uint64_t kMax32 = 0xFFFFFFFEull;

std::string entryPrefix(const std::string& name) { return "zip: entry " + name + ": "; }

// Returns the position after the copied bytes, so calls chain like writeU16 and writeU32. The
// guard matters because an empty vector may give a null data pointer, which memcpy must not
// receive even for zero bytes.
std::uint8_t* writeBytes(std::uint8_t* p, const void* src, std::size_t n) {
    if (n > 0) std::memcpy(p, src, n);
    return p + n;
}

// CRC and both sizes are known before writing starts, so they stand in the header itself and the
// flags stay 0, with no data descriptor after the data. The casts rely on checkEntryLimits having
// passed. The fixed part is 30 bytes, followed by the name.
std::uint8_t* writeLocalHeader(std::uint8_t* p, const ZipEntry& e) {
    p = writeU32(p, kLocalHeaderSignature);
    p = writeU16(p, 20);  // version needed
    p = writeU16(p, 0);   // flags
    p = writeU16(p, kMethodDeflate);
    p = writeU16(p, 0);  // time
    p = writeU16(p, 0);  // date
    p = writeU32(p, e.crc32);
    p = writeU32(p, static_cast<std::uint32_t>(e.compressed.size()));
    p = writeU32(p, static_cast<std::uint32_t>(e.size));
    p = writeU16(p, static_cast<std::uint16_t>(e.name.size()));
    p = writeU16(p, 0);  // extra length
    return writeBytes(p, e.name.data(), e.name.size());
}

// Repeats the CRC, sizes and name of the local header, which must agree with it, and adds
// e.offset, so assembleZip has to set the offsets first. The fixed part is 46 bytes.
std::uint8_t* writeCentralHeader(std::uint8_t* p, const ZipEntry& e) {
    p = writeU32(p, kCentralHeaderSignature);
    p = writeU16(p, 20);  // version made by
    p = writeU16(p, 20);  // version needed
    p = writeU16(p, 0);   // flags
    p = writeU16(p, kMethodDeflate);
    p = writeU16(p, 0);  // time
    p = writeU16(p, 0);  // date
    p = writeU32(p, e.crc32);
    p = writeU32(p, static_cast<std::uint32_t>(e.compressed.size()));
    p = writeU32(p, static_cast<std::uint32_t>(e.size));
    p = writeU16(p, static_cast<std::uint16_t>(e.name.size()));
    p = writeU16(p, 0);  // extra length
    p = writeU16(p, 0);  // comment length
    p = writeU16(p, 0);  // disk number start
    p = writeU16(p, 0);  // internal attributes
    p = writeU32(p, 0);  // external attributes
    p = writeU32(p, e.offset);
    return writeBytes(p, e.name.data(), e.name.size());
}

// Guards the narrowing casts in the header writers: the name length must fit 16 bits and both
// sizes 32 bits. The error quotes just the first 64 bytes of an overlong name.
void checkEntryLimits(const ZipEntry& e) {
    if (e.name.empty()) throw EngineError("zip: an entry has an empty name");
    if (e.name.size() > 0xFFFF) {
        throw EngineError("zip: entry name longer than 65,535 bytes: " + e.name.substr(0, 64) + "...");
    }
    if (e.size > kMax32 || e.compressed.size() > kMax32) {
        throw EngineError(entryPrefix(e.name) + "larger than the 4 GiB limit of the archive");
    }
}

}  // namespace

ZipEntry compressZipEntry(std::string name, std::span<const std::uint8_t> data) {
    ZipEntry entry;
    entry.size = data.size();
    entry.name = std::move(name);
    // Checks the name and the raw size before any time goes into deflating. The compressed size
    // isn't known yet, so assembleZip runs the same check again on the finished entry.
    checkEntryLimits(entry);
    DeflateSink sink(std::move(entry.name));
    sink.append(data);
    return sink.finish();
}

ZipEntry compressZipEntry(std::string name, std::string_view text) {
    return compressZipEntry(std::move(name),
                            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::uint8_t> assembleZip(std::span<ZipEntry> entries) {
    // The end record stores the count in 16 bits, so a larger number must be refused before the
    // cast below.
    if (entries.size() > kZipMaxEntries) {
        throw EngineError("zip: " + std::to_string(entries.size()) + " entries exceed the limit of 65,535");
    }
    // Fix every offset first so the archive is written once into a buffer of its exact size.
    std::uint64_t offset = 0;
    // The directory size is summed apart from the offset because the end record stores both, and
    // the directory starts where the last entry's data ends.
    std::uint64_t directorySize = 0;
    for (ZipEntry& e : entries) {
        checkEntryLimits(e);
        // Tested before the cast, so an entry can't get a truncated offset. With a 5-byte name and
        // 100 compressed bytes in the first entry, the second one starts at 30 + 5 + 100 = 135.
        if (offset > kMax32) throw EngineError("zip: archive larger than the 4 GiB limit");
        e.offset = static_cast<std::uint32_t>(offset);
        offset += kLocalHeaderSize + e.name.size() + e.compressed.size();
        directorySize += kCentralHeaderSize + e.name.size();
    }
    if (offset > kMax32 || directorySize > kMax32) throw EngineError("zip: archive larger than the 4 GiB limit");
    const std::uint64_t total = offset + directorySize + kEndRecordSize;
    // Matters where size_t has 32 bits: the entries and the directory can each pass their own
    // limit while their sum doesn't fit.
    if (total > std::numeric_limits<std::size_t>::max()) throw EngineError("zip: archive too large for memory");

    std::vector<std::uint8_t> archive(static_cast<std::size_t>(total));
    std::uint8_t* p = archive.data();
    for (const ZipEntry& e : entries) {
        p = writeLocalHeader(p, e);
        p = writeBytes(p, e.compressed.data(), e.compressed.size());
    }
    // Same order as the data above, after all of it, so the directory begins exactly at the final
    // value of offset.
    for (const ZipEntry& e : entries) p = writeCentralHeader(p, e);

    const auto count = static_cast<std::uint16_t>(entries.size());
    p = writeU32(p, kEndRecordSignature);
    p = writeU16(p, 0);  // this disk
    p = writeU16(p, 0);  // directory disk
    p = writeU16(p, count);
    p = writeU16(p, count);
    p = writeU32(p, static_cast<std::uint32_t>(directorySize));
    p = writeU32(p, static_cast<std::uint32_t>(offset));
    writeU16(p, 0);  // comment length
    return archive;
}

std::vector<std::uint8_t> buildZip(std::span<const ZipSource> sources) {
    if (sources.size() > kZipMaxEntries) {
        throw EngineError("zip: " + std::to_string(sources.size()) + " entries exceed the limit of 65,535");
    }
    std::vector<ZipEntry> entries;
    entries.reserve(sources.size());
    // Every entry is compressed before layout starts, since the offsets depend on the compressed
    // sizes. All compressed data is therefore held in memory together with the finished archive.
    for (const ZipSource& s : sources) entries.push_back(compressZipEntry(s.name, s.data));
    return assembleZip(entries);
}

}  // namespace tovals
