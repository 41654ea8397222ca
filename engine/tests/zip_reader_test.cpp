#include "tovals/package/zip_reader.h"

#include <gtest/gtest.h>

#include "tovals/package/zip_writer.h"
#include "zip_test_support.h"

namespace tovals {
namespace {

using namespace tovals::testing;

// Opens the archive and reads every entry, as an import would.
void readAll(const Bytes& bytes) {
    const ZipArchive zip = openZip(bytes);
    for (const ZipEntryInfo& e : zip.entries) readZipEntry(zip, e);
}

// Reads every entry through a stream, `chunk` bytes a call, and answers the bytes of the last one.
Bytes streamAll(const Bytes& bytes, std::size_t chunk) {
    const ZipArchive zip = openZip(bytes);
    Bytes last;
    for (const ZipEntryInfo& e : zip.entries) {
        ZipEntryStream stream = openZipEntryStream(zip, e);
        last.clear();
        std::vector<char> buffer(chunk);
        while (!stream.finished()) {
            const std::size_t n = stream.read(buffer.data(), chunk);
            EXPECT_TRUE(n > 0 || stream.finished()) << "a read that ends nothing must give bytes";
            last.insert(last.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        }
        EXPECT_EQ(stream.read(buffer.data(), chunk), 0u) << "nothing after the end";
    }
    return last;
}

TEST(ZipReader, ReadsStoredDescriptorZip64AndCommentedArchives) {
    const Bytes text = toBytes(sheetLikeText(20000));
    const Bytes binary = randomBytes(5000, 4);
    const std::vector<RawEntry> entries = {
        {"stored.bin", binary, /*deflate=*/false},
        {"deflated.xml", text},
        {"descriptor.xml", text, true, /*descriptor=*/true},
        {"stored-descriptor.bin", binary, false, true},
        {"zip64.xml", text, true, false, /*zip64=*/true},
    };
    const std::pair<std::string, Bytes> layouts[] = {
        {"plain", rawArchive(entries)},
        {"with comment", rawArchive(entries, "an archive comment with PK\x05\x06 inside")},
        {"zip64 end record", rawArchive(entries, {}, /*zip64End=*/true)},
    };
    for (const auto& [label, bytes] : layouts) {
        SCOPED_TRACE(label);
        const ZipArchive zip = openZip(bytes);
        ASSERT_EQ(zip.entries.size(), entries.size());
        for (const RawEntry& e : entries) {
            const auto read = readPartBytes(zip, e.name);
            ASSERT_TRUE(read.has_value()) << e.name;
            EXPECT_TRUE(*read == e.data) << e.name;
            EXPECT_EQ(findZipEntry(zip, e.name)->method, e.deflate ? 8 : 0);
            for (std::size_t chunk : {1, 3, 1000, 1 << 20}) {
                EXPECT_TRUE(streamAll(rawArchive({e}), chunk) == e.data) << e.name << " in chunks of " << chunk;
            }
        }
    }
}

TEST(ZipReader, LooksUpExactNamesOnly) {
    const Bytes one = toBytes("first"), two = toBytes("second");
    const Bytes bytes = rawArchive({{"xl/workbook.xml", one}, {"xl/workbook.xml", two}, {"docs/a.xml", one}});
    const ZipArchive zip = openZip(bytes);
    EXPECT_EQ(readPartText(zip, "xl/workbook.xml"), "first") << "the first of duplicate names wins";
    for (const char* miss : {"/xl/workbook.xml", "XL/workbook.xml", "xl/workbook", "workbook.xml", "docs/", ""}) {
        EXPECT_EQ(readPartText(zip, miss), std::nullopt) << miss;
        EXPECT_EQ(readPartBytes(zip, miss), std::nullopt) << miss;
    }
}

TEST(ZipReader, PartTextIsDecodedUtf8) {
    const Bytes bytes = rawArchive({
        {"bom.xml", toBytes("\xEF\xBB\xBF<a>\xC3\xA9</a>")},
        {"latin1.xml", toBytes("<a>caf\xE9</a>")},
    });
    const ZipArchive zip = openZip(bytes);
    EXPECT_EQ(readPartText(zip, "bom.xml"), "<a>\xC3\xA9</a>");
    EXPECT_EQ(readPartText(zip, "latin1.xml"), "<a>caf\xEF\xBF\xBD</a>");
}

TEST(ZipReader, PartBytesOutliveTheArchive) {
    std::optional<Bytes> copy;
    {
        Bytes bytes = rawArchive({{"image.png", randomBytes(100, 5)}});
        copy = readPartBytes(openZip(bytes), "image.png");
        std::fill(bytes.begin(), bytes.end(), 0);
    }
    EXPECT_TRUE(copy == randomBytes(100, 5));
}

// Offsets into the archive that `good` below produces: one entry "a.xml", deflated.
constexpr std::size_t kLocal = 0;
constexpr std::size_t kNameLength = 5;

TEST(ZipReader, BadInputGivesAClearError) {
    const Bytes text = toBytes(sheetLikeText(4000));
    const std::vector<ZipSource> sources{{"a.xml", text}};
    const Bytes good = buildZip(sources);
    const std::size_t end = good.size() - 22;
    const std::size_t central = getU32(good, end + 16);
    const std::size_t dataStart = kLocal + 30 + kNameLength;
    ASSERT_NO_THROW(readAll(good));

    struct Case {
        const char* label;
        std::function<Bytes()> make;
        std::string message;
    };
    const auto patched = [&](auto&& patch) {
        return [&good, patch] {
            Bytes b = good;
            patch(b);
            return b;
        };
    };
    const std::string notAnArchive = "not a ZIP archive: end of central directory not found";
    const Case cases[] = {
        {"empty", [] { return Bytes{}; }, "not a ZIP archive: the data is empty"},
        {"three random bytes", [] { return randomBytes(3, 6); }, notAnArchive},
        {"1 KB random", [] { return randomBytes(1024, 7); }, notAnArchive},
        {"cut in the middle", [&] { return Bytes(good.begin(), good.begin() + good.size() / 2); }, notAnArchive},
        {"cut in the central directory", [&] { return Bytes(good.begin(), good.begin() + central + 20); },
         notAnArchive},
        {"end record cut short", [&] { return Bytes(good.begin(), good.end() - 3); }, notAnArchive},
        {"directory outside the data", patched([&](Bytes& b) { setU32(b, end + 16, 0x7FFFFF00); }),
         "zip: central directory lies outside the archive (truncated or corrupt archive)"},
        {"directory size beyond the data", patched([&](Bytes& b) { setU32(b, end + 12, 0xFFFFFFF0); }),
         "zip: central directory lies outside the archive (truncated or corrupt archive)"},
        {"more entries than records", patched([&](Bytes& b) { setU16(b, end + 8, 3), setU16(b, end + 10, 3); }),
         "zip: central directory is corrupt at entry 2"},
        {"directory record overwritten", patched([&](Bytes& b) { setU32(b, central, 0x12345678); }),
         "zip: central directory is corrupt at entry 1"},
        {"split archive", patched([&](Bytes& b) { setU16(b, end + 4, 1); }),
         "zip: archives split over several disks are not supported"},
        {"unsupported method", patched([&](Bytes& b) { setU16(b, central + 10, 12); }),
         "zip: entry a.xml: unsupported compression method 12"},
        {"encrypted", patched([&](Bytes& b) { setU16(b, central + 8, 1); }),
         "zip: entry a.xml: encrypted entries are not supported"},
        {"crc mismatch", patched([&](Bytes& b) { setU32(b, central + 16, getU32(b, central + 16) ^ 1); }),
         "zip: entry a.xml: CRC mismatch (stored "},
        {"declared size too small (inflate bomb)", patched([&](Bytes& b) { setU32(b, central + 24, 100); }),
         "zip: entry a.xml: data is larger than its declared size of 100 bytes"},
        {"declared size zero", patched([&](Bytes& b) { setU32(b, central + 24, 0); }),
         "zip: entry a.xml: data is larger than its declared size of 0 bytes"},
        {"declared size too large", patched([&](Bytes& b) { setU32(b, central + 24, text.size() + 1); }),
         "zip: entry a.xml: data is " + std::to_string(text.size()) + " bytes, not its declared size of " +
             std::to_string(text.size() + 1)},
        {"declared size impossible", patched([&](Bytes& b) { setU32(b, central + 24, 0xF0000000); }),
         "is impossible for"},
        {"corrupt deflate data", patched([&](Bytes& b) { std::fill_n(b.begin() + dataStart, 8, 0xFF); }),
         "zip: entry a.xml: corrupt compressed data ("},
        {"deflate data cut short", patched([&](Bytes& b) { setU32(b, central + 20, 10); }),
         "zip: entry a.xml: compressed data ends early"},
        {"compressed size beyond the data", patched([&](Bytes& b) { setU32(b, central + 20, 0x7FFFFFFF); }),
         "zip: entry a.xml: data lies outside the archive"},
        {"both sizes huge",
         patched([&](Bytes& b) { setU32(b, central + 20, 0xFFFFFFFD), setU32(b, central + 24, 0xFFF0FFF4); }),
         "zip: entry a.xml: data lies outside the archive"},
        {"local header offset beyond the data", patched([&](Bytes& b) { setU32(b, central + 42, 0xFFFFFF00); }),
         "zip: entry a.xml: local header not found"},
        {"local header overwritten", patched([&](Bytes& b) { setU32(b, kLocal, 0); }),
         "zip: entry a.xml: local header not found"},
        {"stored sizes disagree", patched([&](Bytes& b) { setU16(b, central + 10, 0); }),
         "zip: entry a.xml: stored entry has a size of"},
        {"stored data changed", [&] {
             Bytes b = rawArchive({{"s.bin", toBytes("stored bytes"), false}});
             b[30 + 5 + 4] ^= 0xFF;
             return b;
         },
         "zip: entry s.bin: CRC mismatch"},
        {"zip64 fields without their extra field", [&] {
             Bytes b = rawArchive({{"z.xml", toBytes("zz")}});
             setU32(b, getU32(b, b.size() - 22 + 16) + 24, 0xFFFFFFFF);  // central directory's size field
             return b;
         },
         "zip: entry z.xml: ZIP64 sizes missing from the central directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Bytes bytes = c.make();
        const std::string message = errorOf([&] { readAll(bytes); });
        EXPECT_NE(message.find(c.message), std::string::npos) << "got: " << message << "\nwanted: " << c.message;
        // A stream fails the same way, whatever the size of the reads.
        for (std::size_t chunk : {1, 7, 4096}) {
            EXPECT_EQ(errorOf([&] { streamAll(bytes, chunk); }), message) << "in chunks of " << chunk;
        }
    }
}

TEST(ZipReader, SurvivesEveryTruncationAndSingleByteDamage) {
    const std::string text = sheetLikeText(600);
    const std::vector<ZipSource> sources{{"a.xml", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}},
                                         {"b.xml", {}}};
    const Bytes good = buildZip(sources);
    const auto tryRead = [](const Bytes& bytes) {
        try {
            readAll(bytes);
        } catch (const EngineError&) {
        }
    };
    for (std::size_t n = 0; n < good.size(); ++n) tryRead(Bytes(good.begin(), good.begin() + n));
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (std::uint8_t v : {0x00, 0xFF, 0x80}) {
            Bytes damaged = good;
            damaged[i] = v;
            tryRead(damaged);
        }
    }
}

}  // namespace
}  // namespace tovals
