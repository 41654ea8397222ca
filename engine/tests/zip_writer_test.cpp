/*
 * Checks the writer in three ways: field by field against expected header values, by adding up
 * offsets and sizes, and by reading archives back with openZip. buildZip goes from sources to
 * bytes in one call, while compressZipEntry followed by assembleZip does it in two steps, and the
 * second test requires both routes to give the same bytes. Expected CRCs and compressed data come
 * from zlib, not from the writer. The last test takes assembleZip up to its limits and past them
 * with entries made by hand.
 */
#include "tovals/package/zip_writer.h"

#include <gtest/gtest.h>

#include "tovals/package/zip_reader.h"
#include "zip_test_support.h"

namespace tovals {
namespace {

using namespace tovals::testing;

// Pins the whole layout of the smallest useful archive, so an added extra field, a changed flag or
// a timestamp shows up as a named field at a known offset.
TEST(ZipWriter, OneEntryArchiveHasTheExactRecordBytes) {
    const Bytes data = toBytes("hello, hello, hello");
    const Bytes deflated = zlibDeflateRaw(data);
    const std::uint32_t crc = zlibCrc(data);
    const std::size_t c = deflated.size();
    const std::string name = "a.txt";
    const std::vector<ZipSource> sources{{name, data}};
    const Bytes zip = buildZip(sources);

    // A local header is 30 bytes before the name, a central header 46 and the end record 22. With
    // the 5-byte name, the compressed data starts at 35 and the directory at 35 + c.
    const std::size_t central = 30 + name.size() + c;
    const std::size_t end = central + 46 + name.size();
    // This has to be fatal: the reads below index the archive without bounds checks and rely on
    // this length.
    ASSERT_EQ(zip.size(), end + 22);

    // One expected integer; width is 2 or 4 bytes and picks getU16 or getU32 in the loop below.
    struct Field {
        std::size_t at, width;
        std::uint32_t value;
        const char* what;
    };
    const Field fields[] = {
        {0, 4, 0x04034B50, "local signature"},
        {4, 2, 20, "local version needed"},
        {6, 2, 0, "local flags"},
        {8, 2, 8, "local method"},
        {10, 2, 0, "local time"},
        {12, 2, 0, "local date"},
        {14, 4, crc, "local crc"},
        {18, 4, static_cast<std::uint32_t>(c), "local compressed size"},
        {22, 4, static_cast<std::uint32_t>(data.size()), "local size"},
        {26, 2, 5, "local name length"},
        {28, 2, 0, "local extra length"},
        {central + 0, 4, 0x02014B50, "central signature"},
        {central + 4, 2, 20, "version made by"},
        {central + 6, 2, 20, "central version needed"},
        {central + 8, 2, 0, "central flags"},
        {central + 10, 2, 8, "central method"},
        {central + 12, 2, 0, "central time"},
        {central + 14, 2, 0, "central date"},
        {central + 16, 4, crc, "central crc"},
        {central + 20, 4, static_cast<std::uint32_t>(c), "central compressed size"},
        {central + 24, 4, static_cast<std::uint32_t>(data.size()), "central size"},
        {central + 28, 2, 5, "central name length"},
        {central + 30, 2, 0, "central extra length"},
        {central + 32, 2, 0, "comment length"},
        {central + 34, 2, 0, "disk number start"},
        {central + 36, 2, 0, "internal attributes"},
        {central + 38, 4, 0, "external attributes"},
        {central + 42, 4, 0, "local header offset"},
        {end + 0, 4, 0x06054B50, "end signature"},
        {end + 4, 2, 0, "this disk"},
        {end + 6, 2, 0, "directory disk"},
        {end + 8, 2, 1, "entries on disk"},
        {end + 10, 2, 1, "total entries"},
        {end + 12, 4, static_cast<std::uint32_t>(46 + name.size()), "directory size"},
        {end + 16, 4, static_cast<std::uint32_t>(central), "directory offset"},
        {end + 20, 2, 0, "archive comment length"},
    };
    for (const Field& f : fields) {
        const std::uint32_t actual = f.width == 4 ? getU32(zip, f.at) : getU16(zip, f.at);
        EXPECT_EQ(actual, f.value) << f.what << " at offset " << f.at;
    }
    EXPECT_EQ(std::string(zip.begin() + 30, zip.begin() + 35), name);
    // Equality with zlib's own output ties the writer to the same level, window and strategy as
    // zlibDeflateRaw.
    EXPECT_EQ(Bytes(zip.begin() + 35, zip.begin() + 35 + c), deflated) << "raw DEFLATE level 6, as zlib writes it";
    EXPECT_EQ(std::string(zip.begin() + central + 46, zip.begin() + end), name);
}

TEST(ZipWriter, EntriesKeepTheirOrderOffsetsAndCrcs) {
    // Three compressible texts and one random block, so the offsets are checked over entries that
    // shrink and one that does not.
    const std::vector<std::pair<std::string, Bytes>> parts = {
        {"[Content_Types].xml", toBytes("<Types/>")},
        {"_rels/.rels", toBytes("<Relationships/>")},
        {"xl/workbook.xml", toBytes(sheetLikeText(5000))},
        {"xl/media/image_1.png", randomBytes(3000, 2)},
    };
    std::vector<ZipSource> sources;
    for (const auto& [name, data] : parts) sources.push_back({name, data});
    std::vector<ZipEntry> entries;
    for (const auto& s : sources) entries.push_back(compressZipEntry(s.name, s.data));
    // compressZipEntry sees a single entry and cannot know its place in the archive. The offsets
    // checked below are therefore right only after assembleZip has run on these entries.
    const Bytes zip = assembleZip(entries);
    EXPECT_EQ(zip, buildZip(sources));

    std::uint64_t expectedOffset = 0;
    // Starts with the 22-byte end record; the loop adds what each entry contributes.
    std::size_t expectedTotal = 22;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].offset, expectedOffset) << parts[i].first;
        EXPECT_EQ(entries[i].crc32, zlibCrc(parts[i].second)) << parts[i].first;
        // With no extra fields and no descriptors, an entry takes 30 bytes, its name and its
        // compressed data.
        expectedOffset += 30 + parts[i].first.size() + entries[i].compressed.size();
        // The name counts twice because the local and the central header both carry it.
        expectedTotal += 30 + 46 + 2 * parts[i].first.size() + entries[i].compressed.size();
    }
    EXPECT_EQ(zip.size(), expectedTotal);

    const ZipArchive archive = openZip(zip);
    ASSERT_EQ(archive.entries.size(), parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const ZipEntryInfo& e = archive.entries[i];
        EXPECT_EQ(e.name, parts[i].first);
        // Method 8 is DEFLATE, expected even for the random bytes: the writer does not switch to
        // stored entries when data fails to shrink.
        EXPECT_EQ(e.method, 8);
        EXPECT_EQ(e.crc32, zlibCrc(parts[i].second));
        EXPECT_EQ(e.localHeaderOffset, entries[i].offset);
        EXPECT_EQ(getU32(zip, e.localHeaderOffset), 0x04034B50u);
    }
}

TEST(ZipWriter, RoundTripsThroughTheReader) {
    const std::string big = sheetLikeText(5 * 1024 * 1024);
    // The cases are an empty part, random data longer than the 65,535 bytes one stored DEFLATE
    // block can hold, a multi-megabyte sheet, and names with two-, three- and four-byte UTF-8
    // characters.
    const std::vector<std::pair<std::string, Bytes>> parts = {
        {"empty.xml", {}},
        {"binary.bin", randomBytes(70000, 3)},
        {"xl/worksheets/sheet1.xml", toBytes(big)},
        {"données/été.xml", toBytes("<x>é</x>")},
        {"表/シート😀.xml", toBytes("<x/>")},
    };
    std::vector<ZipSource> sources;
    for (const auto& [name, data] : parts) sources.push_back({name, data});
    const Bytes zip = buildZip(sources);
    const ZipArchive archive = openZip(zip);
    ASSERT_EQ(archive.entries.size(), parts.size());
    for (const auto& [name, data] : parts) {
        const auto read = readPartBytes(archive, name);
        // Fatal, because the next line dereferences the result.
        ASSERT_TRUE(read.has_value()) << name;
        EXPECT_TRUE(*read == data) << name;
    }
    EXPECT_EQ(readPartText(archive, "xl/worksheets/sheet1.xml"), big);
    // The lookup can be dereferenced at once, as the loop above has already read this part.
    // Repetitive rows must shrink to less than a third.
    EXPECT_LT(findZipEntry(archive, "xl/worksheets/sheet1.xml")->compressedSize, big.size() / 3);
}

TEST(ZipWriter, RefusesWhatTheContainerCannotHold) {
    // Entries built by hand: the limits are about counts and sizes, not about real data.
    const auto emptyEntry = [](std::string name) {
        ZipEntry e;
        e.name = std::move(name);
        e.compressed = {0x03, 0x00};  // an empty DEFLATE stream
        return e;
    };
    std::vector<ZipEntry> tooMany;
    // The <= makes one entry more than the limit, named 0.xml to 65535.xml.
    for (std::size_t i = 0; i <= kZipMaxEntries; ++i) tooMany.push_back(emptyEntry(std::to_string(i) + ".xml"));
    EXPECT_EQ(errorOf([&] { assembleZip(tooMany); }), "zip: 65536 entries exceed the limit of 65,535");

    // Dropping the last entry leaves exactly the limit, which must be accepted and stay readable
    // up to 65534.xml.
    tooMany.pop_back();
    const Bytes full = assembleZip(tooMany);
    const ZipArchive archive = openZip(full);
    EXPECT_EQ(archive.entries.size(), kZipMaxEntries);
    EXPECT_EQ(readPartText(archive, "65534.xml"), "");

    std::vector<ZipEntry> huge{emptyEntry("big.xml")};
    // The first value a 32-bit size field cannot hold. Only the declared size is large; the
    // compressed data stays two bytes.
    huge[0].size = std::uint64_t{1} << 32;
    EXPECT_EQ(errorOf([&] { assembleZip(huge); }), "zip: entry big.xml: larger than the 4 GiB limit of the archive");

    std::vector<ZipEntry> unnamed{emptyEntry("")};
    EXPECT_EQ(errorOf([&] { assembleZip(unnamed); }), "zip: an entry has an empty name");
    // A name length is a 16-bit field, so 70,000 bytes cannot be recorded.
    std::vector<ZipEntry> longName{emptyEntry(std::string(70000, 'n'))};
    EXPECT_NE(errorOf([&] { assembleZip(longName); }).find("longer than 65,535 bytes"), std::string::npos);
}

}  // namespace
}  // namespace tovals
