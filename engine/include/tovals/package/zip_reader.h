#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovals {

// One central directory record. Sizes come from here, never from the local headers, so entries
// written with data descriptors read correctly.
struct ZipEntryInfo {
    std::string name;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localHeaderOffset = 0;
};

// An opened archive. It views the bytes it was opened from; they must outlive it.
struct ZipArchive {
    std::span<const std::uint8_t> bytes;
    std::vector<ZipEntryInfo> entries;                     // central directory order
    std::unordered_map<std::string, std::size_t> byName;  // exact name -> first entry of that name
    std::unordered_map<std::string, std::size_t> byFoldedName;  // ASCII lower-case name -> first such entry
};

// Reads the central directory. Throws EngineError when the bytes are not a readable archive.
ZipArchive openZip(std::span<const std::uint8_t> bytes);

const ZipEntryInfo* findZipEntry(const ZipArchive& zip, std::string_view name);
// The first entry whose name equals `name` in ASCII letters of either case.
const ZipEntryInfo* findZipEntryIgnoringCase(const ZipArchive& zip, std::string_view name);

// The entry's uncompressed bytes (stored or deflated), checked against its size and CRC.
std::vector<std::uint8_t> readZipEntry(const ZipArchive& zip, const ZipEntryInfo& entry);

// One entry read piece by piece (stored or deflated) into the caller's buffer, with the checks
// readZipEntry makes and the same error texts. The size and CRC can only be checked at the end, so
// an error may come after data was handed out; the caller then throws that data away.
class ZipEntryStream {
public:
    ZipEntryStream(ZipEntryStream&&) noexcept;
    ZipEntryStream& operator=(ZipEntryStream&&) noexcept;
    ~ZipEntryStream();

    // Up to `max` next bytes into `into`: at least one while the entry has more, 0 once it is all read
    // and checked. Throws EngineError when the entry is corrupt.
    std::size_t read(char* into, std::size_t max);
    // True once the whole entry has been read and checked.
    bool finished() const;

    struct State;  // defined beside the reader; named here so its helpers can take it

private:
    explicit ZipEntryStream(std::unique_ptr<State> state);
    friend ZipEntryStream openZipEntryStream(const ZipArchive& zip, const ZipEntryInfo& entry);
    std::unique_ptr<State> state_;
};

// Throws EngineError at once for what readZipEntry refuses before reading (encrypted entries,
// unknown methods, data outside the archive, impossible sizes).
ZipEntryStream openZipEntryStream(const ZipArchive& zip, const ZipEntryInfo& entry);

// The entry named exactly `path` as UTF-8 text (byte-order mark dropped, invalid sequences replaced
// by U+FFFD); nullopt when there is no such entry.
std::optional<std::string> readPartText(const ZipArchive& zip, std::string_view path);

// The entry named exactly `path` as bytes of its own; nullopt when there is no such entry.
std::optional<std::vector<std::uint8_t>> readPartBytes(const ZipArchive& zip, std::string_view path);

}  // namespace tovals
