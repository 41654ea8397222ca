/*
 * Opens a ZIP archive held in memory and delivers its entries with their sizes and checksums
 * verified. openZip finds the central directory from the end of the data and builds the entry list
 * and two name indexes; nothing is inflated then. Opening an entry checks its claims against the
 * bytes present, and each read then moves a shared State forward until the end of the data is
 * confirmed. Whole-entry reads run on the same stream. Archive and streams keep views of the
 * caller's bytes, which must outlive them.
 */
#include "tovals/package/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <type_traits>

#include "text/ascii_case.h"
#include "tovals/error.h"
#include "tovals/package/crc32.h"
#include "tovals/text/utf8.h"
#include "huge_pages.h"
#include "zip_format.h"

namespace tovals {
namespace {

using namespace zipformat;

constexpr std::size_t kSlice = std::size_t{1} << 30;  // zlib counts in 32-bit units
// DEFLATE cannot expand data more than about 1032 times; a larger claim is a lie, refused
// before anything is allocated for it.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

std::string entryPrefix(const std::string& name) { return "zip: entry " + name + ": "; }

std::string hex32(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(v));
    return buf;
}

// True when [offset, offset + length) lies inside a buffer of `size` bytes, without overflow.
bool fits(std::uint64_t offset, std::uint64_t length, std::size_t size) {
    // The first test keeps the subtraction from wrapping. With size 100, offset 90 and length 20,
    // the sum is never formed: 20 is compared with 10 and refused.
    return offset <= size && length <= size - offset;
}

// Wide enough for both kinds of end record, so openZip needs no separate ZIP64 path.
struct DirectoryLocation {
    std::uint64_t entryCount;
    std::uint64_t size;
    std::uint64_t offset;
};

std::size_t findEndRecord(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kEndRecordSize) throw EngineError("not a ZIP archive: end of central directory not found");
    const std::size_t last = bytes.size() - kEndRecordSize;
    // The comment length is a 16-bit field, so the record cannot start more than 65535 bytes
    // before the last possible position.
    const std::size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
    // Scan back over a possible archive comment.
    for (std::size_t pos = last + 1; pos-- > first;) {
        if (readU32(bytes.data() + pos) != kEndRecordSignature) continue;
        const std::uint16_t commentLength = readU16(bytes.data() + pos + 20);
        // A signature that turns up by chance is passed over when its comment would run beyond the
        // data. The comment need not reach the last byte, so extra bytes after the archive are
        // tolerated.
        if (fits(pos + kEndRecordSize, commentLength, bytes.size())) return pos;
    }
    throw EngineError("not a ZIP archive: end of central directory not found");
}

DirectoryLocation readZip64Location(std::span<const std::uint8_t> bytes, std::size_t locatorPos) {
    // The locator holds the absolute position of the ZIP64 record, which is untrusted until the
    // bounds and signature tests below pass.
    const std::uint64_t recordPos = readU64(bytes.data() + locatorPos + 8);
    if (!fits(recordPos, kZip64EndRecordSize, bytes.size()) ||
        readU32(bytes.data() + recordPos) != kZip64EndRecordSignature) {
        throw EngineError("zip: ZIP64 end of central directory record not found");
    }
    const std::uint8_t* r = bytes.data() + recordPos;
    // Two disk numbers must be zero, and the entry count of this disk must equal the total.
    if (readU32(r + 16) != 0 || readU32(r + 20) != 0 || readU64(r + 24) != readU64(r + 32)) {
        throw EngineError("zip: archives split over several disks are not supported");
    }
    return {readU64(r + 32), readU64(r + 40), readU64(r + 48)};
}

DirectoryLocation locateDirectory(std::span<const std::uint8_t> bytes) {
    const std::size_t endPos = findEndRecord(bytes);
    const std::uint8_t* e = bytes.data() + endPos;
    // The locator stands directly before the end record. When it is there, the count, size and
    // offset all come from the ZIP64 record and the narrower fields are ignored.
    if (endPos >= kZip64LocatorSize && readU32(e - kZip64LocatorSize) == kZip64LocatorSignature) {
        return readZip64Location(bytes, endPos - kZip64LocatorSize);
    }
    if (readU16(e + 4) != 0 || readU16(e + 6) != 0 || readU16(e + 8) != readU16(e + 10)) {
        throw EngineError("zip: archives split over several disks are not supported");
    }
    return {readU16(e + 10), readU32(e + 12), readU32(e + 16)};
}

// Replaces the 32-bit fields marked 0xFFFFFFFF by their values from the ZIP64 extra field.
void applyZip64Extra(ZipEntryInfo& entry, const std::uint8_t* extra, std::size_t extraLength) {
    // The markers are noted first, because taking a value overwrites the field that shows whether
    // it was needed.
    const bool needSize = entry.size == 0xFFFFFFFFu;
    const bool needCompressed = entry.compressedSize == 0xFFFFFFFFu;
    const bool needOffset = entry.localHeaderOffset == 0xFFFFFFFFu;
    if (!needSize && !needCompressed && !needOffset) return;
    std::size_t pos = 0;
    while (pos + 4 <= extraLength) {
        const std::uint16_t tag = readU16(extra + pos);
        const std::uint16_t length = readU16(extra + pos + 2);
        const std::uint8_t* field = extra + pos + 4;
        // A field claiming more bytes than are left ends the walk, which then leads to the error
        // below the loop.
        if (pos + 4 + length > extraLength) break;
        if (tag == kZip64ExtraTag) {
            std::size_t k = 0;
            // The extra field lists just the marked values, in the order of the calls below. If
            // only the offset is marked, it is read at the start of the field; if both sizes are
            // marked too, it is read 16 bytes in.
            const auto take = [&](std::uint64_t& target) {
                if (k + 8 > length) throw EngineError(entryPrefix(entry.name) + "ZIP64 extra field is too short");
                target = readU64(field + k);
                k += 8;
            };
            if (needSize) take(entry.size);
            if (needCompressed) take(entry.compressedSize);
            if (needOffset) take(entry.localHeaderOffset);
            return;
        }
        pos += 4 + length;
    }
    throw EngineError(entryPrefix(entry.name) + "ZIP64 sizes missing from the central directory");
}

// The compressed bytes of an entry, found through its local header.
std::span<const std::uint8_t> entryData(const ZipArchive& zip, const ZipEntryInfo& entry) {
    const std::span<const std::uint8_t> bytes = zip.bytes;
    if (!fits(entry.localHeaderOffset, kLocalHeaderSize, bytes.size()) ||
        readU32(bytes.data() + entry.localHeaderOffset) != kLocalHeaderSignature) {
        throw EngineError(entryPrefix(entry.name) + "local header not found (truncated or corrupt archive)");
    }
    const std::uint8_t* local = bytes.data() + entry.localHeaderOffset;
    // The name and extra lengths are read from the local header, as its extra field may differ
    // from the one in the directory. A header at 100 with a 10-byte name and no extra field puts
    // the data at 100 + 30 + 10 = 140.
    const std::uint64_t start = entry.localHeaderOffset + kLocalHeaderSize + readU16(local + 26) + readU16(local + 28);
    if (!fits(start, entry.compressedSize, bytes.size())) {
        throw EngineError(entryPrefix(entry.name) + "data lies outside the archive (truncated or corrupt archive)");
    }
    return bytes.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(entry.compressedSize));
}

// Runs when an entry is opened, not when the archive is, so one unsupported entry does not keep
// the others from being read.
void checkReadable(const ZipEntryInfo& entry) {
    if (entry.flags & (kFlagEncrypted | kFlagStrongEncryption)) {
        throw EngineError(entryPrefix(entry.name) + "encrypted entries are not supported");
    }
    if (entry.method != kMethodStored && entry.method != kMethodDeflate) {
        throw EngineError(entryPrefix(entry.name) + "unsupported compression method " + std::to_string(entry.method));
    }
    // copyStored relies on this equality: it counts by the declared size while its source holds
    // compressedSize bytes.
    if (entry.method == kMethodStored && entry.size != entry.compressedSize) {
        throw EngineError(entryPrefix(entry.name) + "stored entry has a size of " + std::to_string(entry.size) +
                          " bytes but " + std::to_string(entry.compressedSize) + " bytes of data");
    }
}

// Room for the inflated entry, which overwrites all of it. libc++ can skip the zero-fill of a string;
// in the WebAssembly build that fill of fresh pages cost a sixth of reading a large workbook.
template <typename Buffer>
void resizeForOverwrite(Buffer& buffer, std::size_t size) {
#if defined(_LIBCPP_VERSION)
    if constexpr (std::is_same_v<Buffer, std::string>) {
        // The new bytes hold no defined value until the stream has written them, so the buffer
        // must not be used if reading stops early.
        buffer.__resize_default_init(size);
        return;
    }
#endif
    buffer.resize(size);
}

template <typename Buffer>
Buffer readEntryAs(const ZipArchive& zip, const ZipEntryInfo& entry) {
    // Opened before anything is allocated: the compressed bytes present bound the size believed.
    ZipEntryStream stream = openZipEntryStream(zip, entry);
    Buffer buffer;
    try {
        // Reserved first so the pages can be advised before resize's zero-fill touches them.
        buffer.reserve(static_cast<std::size_t>(entry.size));
        // Reserving has fixed the address, and the resize below stays within the capacity, so the
        // advised pages are the ones that get filled.
        adviseHugePages(buffer.data(), buffer.capacity());
        resizeForOverwrite(buffer, static_cast<std::size_t>(entry.size));
    } catch (const std::bad_alloc&) {
        throw EngineError(entryPrefix(entry.name) + "not enough memory for " + std::to_string(entry.size) + " bytes");
    } catch (const std::length_error&) {
        throw EngineError(entryPrefix(entry.name) + "too large to read into memory");
    }
    char* const into = reinterpret_cast<char*>(buffer.data());
    // The loop is driven by finished(), not by the byte count. When the buffer is full, a further
    // read with no room left may still be needed to see the end of the compressed stream and check
    // the CRC; for an empty entry that is the first read.
    std::size_t got = 0;
    while (!stream.finished()) got += stream.read(into + got, buffer.size() - got);
    return buffer;
}

}  // namespace

// The progress of one entry, kept on the heap so that its address stays put when the stream object
// is moved: zlib's internal state points back to the z_stream, and next_out may point at probe.
struct ZipEntryStream::State {
    std::string name;
    bool deflated = false;
    std::uint64_t size = 0;  // declared
    std::uint32_t expectedCrc = 0;
    std::span<const std::uint8_t> data;
    // Bytes already handed out; read() raises it after each piece, and it never passes the
    // declared size.
    std::uint64_t produced = 0;
    std::uint32_t crc = 0;
    bool finished = false;

    z_stream zs{};
    // True between a successful inflateInit2 and inflateEnd.
    bool inflating = false;
    // Start of the compressed bytes not yet given to zlib; inLeft counts them.
    const std::uint8_t* nextIn = nullptr;
    std::size_t inLeft = 0;
    std::uint8_t probe = 0;
    bool probing = false;  // the declared size is used up; one more byte proves the size a lie

    ~State() { endInflate(); }
    // May be called twice: read() frees zlib's memory at the end of the data, and the destructor
    // covers streams dropped earlier.
    void endInflate() {
        if (inflating) inflateEnd(&zs);
        inflating = false;
    }
    std::string tooLarge() const {
        return entryPrefix(name) + "data is larger than its declared size of " + std::to_string(size) + " bytes";
    }
};

namespace {

std::size_t copyStored(ZipEntryStream::State& s, char* into, std::size_t max, bool& ended) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(max, s.size - s.produced));
    // An empty entry may come with a null buffer pointer, which memcpy must not be given even for
    // zero bytes.
    if (n > 0) std::memcpy(into, s.data.data() + s.produced, n);
    // The end is reported together with the last bytes, so a stored entry needs no extra read.
    ended = s.produced + n == s.size;
    return n;
}

// Inflates until some output is made or the stream ends; past the declared size it inflates into a
// one-byte probe, which must stay empty.
std::size_t inflateSome(ZipEntryStream::State& s, char* into, std::size_t max, bool& ended) {
    z_stream& zs = s.zs;
    std::size_t got = 0;
    for (;;) {
        // The next slice is handed over only when zlib has used up the previous one; otherwise
        // unread input would be lost.
        if (zs.avail_in == 0 && s.inLeft > 0) {
            const std::size_t slice = std::min(s.inLeft, kSlice);
            zs.next_in = const_cast<Bytef*>(s.nextIn);
            zs.avail_in = static_cast<uInt>(slice);
            s.nextIn += slice;
            s.inLeft -= slice;
        }
        const std::uint64_t remaining = s.size - s.produced;
        if (remaining > 0) {
            // The caller gave no room while data is still due. This is not the end, and a later
            // read continues from here.
            if (max == 0) return 0;
            zs.next_out = reinterpret_cast<Bytef*>(into);
            // Capped by what is left of the declared size, so a stream that holds more than it
            // claims cannot write beyond it.
            zs.avail_out = static_cast<uInt>(std::min<std::uint64_t>(std::min(max, kSlice), remaining));
        } else if (!s.probing) {
            // Set once and never cleared: the single byte of room is kept over later rounds and
            // calls, and any output into it counts as surplus.
            s.probing = true;
            zs.next_out = &s.probe;
            zs.avail_out = 1;
        } else if (zs.avail_out == 0) {
            throw EngineError(s.tooLarge());
        }
        const uInt room = zs.avail_out;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        // A byte in the probe is not part of the entry, so got stays 0 while probing.
        if (!s.probing) got = room - zs.avail_out;
        if (rc == Z_STREAM_END) break;
        if (rc == Z_DATA_ERROR) {
            const std::string detail = zs.msg ? zs.msg : "invalid data";
            throw EngineError(entryPrefix(s.name) + "corrupt compressed data (" + detail + ")");
        }
        if (rc == Z_MEM_ERROR) throw EngineError(entryPrefix(s.name) + "out of memory while decompressing");
        // Neither zlib nor the slices have input left, yet the stream has not ended. The same code
        // with input remaining just means another round.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && s.inLeft == 0) {
            throw EngineError(entryPrefix(s.name) + "compressed data ends early (truncated or corrupt archive)");
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) throw EngineError(entryPrefix(s.name) + "decompression failed");
        // Without output the loop goes on, as zlib may have consumed only block headers; a return
        // of 0 from here would look like a stall to the caller.
        if (got > 0) return got;
    }
    // The call that ended the stream may also have filled the probe, which the test inside the
    // loop would not see.
    if (s.probing && zs.avail_out == 0) throw EngineError(s.tooLarge());
    // Catches the opposite case: a stream that ends after 90 bytes when 100 were declared.
    if (s.produced + got != s.size) {
        throw EngineError(entryPrefix(s.name) + "data is " + std::to_string(s.produced + got) +
                          " bytes, not its declared size of " + std::to_string(s.size));
    }
    ended = true;
    return got;
}

}  // namespace

ZipEntryStream::ZipEntryStream(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The special members are defined here because State must be a complete type where the unique_ptr
// destroys it. A moved-from stream has no state and can only be assigned to or destroyed.
ZipEntryStream::ZipEntryStream(ZipEntryStream&&) noexcept = default;
ZipEntryStream& ZipEntryStream::operator=(ZipEntryStream&&) noexcept = default;
ZipEntryStream::~ZipEntryStream() = default;

bool ZipEntryStream::finished() const { return state_->finished; }

// Delivers the next piece, at most max bytes, and verifies the entry when the last one is reached.
// A result of 0 does not mean the end; finished() tells that.
std::size_t ZipEntryStream::read(char* into, std::size_t max) {
    State& s = *state_;
    if (s.finished) return 0;
    bool ended = false;
    const std::size_t got = s.deflated ? inflateSome(s, into, max, ended) : copyStored(s, into, max, ended);
    // The checksum carries on from the previous piece, so it covers the whole entry whatever sizes
    // the caller asks for.
    s.crc = crc32(std::string_view(into, got), s.crc);
    s.produced += got;
    if (ended) {
        s.endInflate();
        // Can be tested only after the last byte, so a caller working piece by piece has used
        // earlier data before a mismatch is thrown.
        if (s.crc != s.expectedCrc) {
            throw EngineError(entryPrefix(s.name) + "CRC mismatch (stored " + hex32(s.expectedCrc) + ", computed " +
                              hex32(s.crc) + ")");
        }
        s.finished = true;
    }
    return got;
}

// Makes every check that needs no inflating before the state is created. The entry must come from
// the same archive, since its offsets are applied to that archive's bytes.
ZipEntryStream openZipEntryStream(const ZipArchive& zip, const ZipEntryInfo& entry) {
    checkReadable(entry);
    const std::span<const std::uint8_t> data = entryData(zip, entry);
    // For 100 compressed bytes the limit is 100 * 1032 + 1024 = 104224; the added constant leaves
    // slack for tiny entries.
    if (entry.method == kMethodDeflate && entry.size > data.size() * kMaxDeflateRatio + 1024) {
        throw EngineError(entryPrefix(entry.name) + "declared size of " + std::to_string(entry.size) +
                          " bytes is impossible for " + std::to_string(data.size()) + " compressed bytes");
    }
    // Keeps the later conversions of the size to size_t exact, which matters where size_t has 32
    // bits.
    if (entry.size > std::numeric_limits<std::size_t>::max() / 2) {
        throw EngineError(entryPrefix(entry.name) + "too large to read into memory");
    }
    auto state = std::make_unique<ZipEntryStream::State>();
    state->name = entry.name;
    state->deflated = entry.method == kMethodDeflate;
    state->size = entry.size;
    state->expectedCrc = entry.crc32;
    state->data = data;
    if (state->deflated) {
        // Negative window bits select raw DEFLATE without a zlib header or trailer, as ZIP stores
        // it; 15 allows the full 32 KiB window.
        if (inflateInit2(&state->zs, -15) != Z_OK) throw EngineError(entryPrefix(entry.name) + "cannot start decompression");
        // Set only after the initialisation succeeded, so the destructor does not end a stream
        // that was never started.
        state->inflating = true;
        state->nextIn = data.data();
        state->inLeft = data.size();
    }
    return ZipEntryStream(std::move(state));
}

// Reads the directory alone; local headers are looked at when an entry is opened, so damage there
// surfaces later.
ZipArchive openZip(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw EngineError("not a ZIP archive: the data is empty");
    const DirectoryLocation dir = locateDirectory(bytes);
    if (!fits(dir.offset, dir.size, bytes.size())) {
        throw EngineError("zip: central directory lies outside the archive (truncated or corrupt archive)");
    }
    ZipArchive zip;
    zip.bytes = bytes;
    // Every record takes at least 46 bytes, which bounds what a corrupt count can make us reserve.
    const std::uint64_t plausibleCount = std::min<std::uint64_t>(dir.entryCount, dir.size / kCentralHeaderSize);
    // Only the reservation is limited. The loop still follows the declared count and throws when
    // the records run out before it is reached.
    zip.entries.reserve(static_cast<std::size_t>(plausibleCount));
    std::uint64_t pos = dir.offset;
    const std::uint64_t end = dir.offset + dir.size;
    for (std::uint64_t i = 0; i < dir.entryCount; ++i) {
        // The fixed 46 bytes must be present before any field is read; the lengths found in them
        // are then checked before the name and extra field are touched.
        if (pos + kCentralHeaderSize > end || readU32(bytes.data() + pos) != kCentralHeaderSignature) {
            throw EngineError("zip: central directory is corrupt at entry " + std::to_string(i + 1));
        }
        const std::uint8_t* h = bytes.data() + pos;
        const std::uint16_t nameLength = readU16(h + 28);
        const std::uint16_t extraLength = readU16(h + 30);
        const std::uint16_t commentLength = readU16(h + 32);
        const std::uint64_t recordLength = kCentralHeaderSize + nameLength + extraLength + commentLength;
        if (pos + recordLength > end) {
            throw EngineError("zip: central directory is corrupt at entry " + std::to_string(i + 1));
        }
        ZipEntryInfo entry;
        entry.flags = readU16(h + 8);
        entry.method = readU16(h + 10);
        entry.crc32 = readU32(h + 16);
        entry.compressedSize = readU32(h + 20);
        entry.size = readU32(h + 24);
        entry.localHeaderOffset = readU32(h + 42);
        // The name is kept byte for byte, with no change of encoding, so lookups must use the same
        // bytes.
        entry.name.assign(reinterpret_cast<const char*>(h + kCentralHeaderSize), nameLength);
        // Needs the 32-bit values already in place, because their markers decide what is replaced.
        applyZip64Extra(entry, h + kCentralHeaderSize + nameLength, extraLength);
        // The current size is the index the entry is about to get, so both maps are filled before
        // push_back, which also moves the name away. Indexes stay right when the vector moves its
        // elements.
        zip.byName.emplace(entry.name, zip.entries.size());
        zip.byFoldedName.emplace(lowerAsciiText(entry.name), zip.entries.size());
        zip.entries.push_back(std::move(entry));
        pos += recordLength;
    }
    return zip;
}

// The pointer leads into zip.entries and lasts as long as that vector is left unchanged.
const ZipEntryInfo* findZipEntry(const ZipArchive& zip, std::string_view name) {
    const auto it = zip.byName.find(std::string(name));
    return it == zip.byName.end() ? nullptr : &zip.entries[it->second];
}

const ZipEntryInfo* findZipEntryIgnoringCase(const ZipArchive& zip, std::string_view name) {
    // The name is folded by the same function as the keys in openZip; the two must stay alike or
    // lookups miss.
    const auto it = zip.byFoldedName.find(lowerAsciiText(name));
    return it == zip.byFoldedName.end() ? nullptr : &zip.entries[it->second];
}

std::vector<std::uint8_t> readZipEntry(const ZipArchive& zip, const ZipEntryInfo& entry) {
    return readEntryAs<std::vector<std::uint8_t>>(zip, entry);
}

std::optional<std::string> readPartText(const ZipArchive& zip, std::string_view path) {
    const ZipEntryInfo* entry = findZipEntry(zip, path);
    if (!entry) return std::nullopt;
    // Repair of ill-formed UTF-8 comes after the size and CRC checks, so those apply to the
    // original bytes and the text may differ in length from the entry.
    return toValidUtf8(readEntryAs<std::string>(zip, *entry));
}

// Gives the bytes unaltered, for parts that are not text; a missing name gives nothing, while a
// damaged entry throws.
std::optional<std::vector<std::uint8_t>> readPartBytes(const ZipArchive& zip, std::string_view path) {
    const ZipEntryInfo* entry = findZipEntry(zip, path);
    if (!entry) return std::nullopt;
    return readZipEntry(zip, *entry);
}

}  // namespace tovals
