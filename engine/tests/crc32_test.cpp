/*
 * Checks crc32 against fixed values and against a table computation written out in the test. It
 * also checks that a checksum can be carried from one piece of data to the next.
 */
#include "tovals/package/crc32.h"

#include <gtest/gtest.h>

#include <array>

#include "zip_test_support.h"

namespace tovals {
namespace {

using testing::randomBytes;

TEST(Crc32, KnownValues) {
    const std::pair<std::string_view, std::uint32_t> cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(crc32(text), expected) << '"' << text << '"';
}

TEST(Crc32, MatchesTheTableRuleAndRunsInPieces) {
    // The byte-at-a-time table form of the ZIP CRC; zlib must give the same value.
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    const auto data = randomBytes(100000, 1);
    std::uint32_t c = 0xFFFFFFFFu;
    // The register starts with all bits set and is inverted at the end; both steps belong to the
    // checksum.
    for (std::uint8_t b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    const std::uint32_t expected = c ^ 0xFFFFFFFFu;

    EXPECT_EQ(crc32(data), expected);
    const std::span<const std::uint8_t> all(data);
    const std::uint32_t head = crc32(all.first(12345));
    // The finished value of the first 12345 bytes is passed as the start for the rest, and must
    // lead to the checksum of the whole.
    EXPECT_EQ(crc32(all.subspan(12345), head), expected);
    EXPECT_EQ(crc32(all.first(0), head), head) << "an empty piece keeps the running value";
}

}  // namespace
}  // namespace tovals
