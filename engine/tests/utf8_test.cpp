#include "tovals/text/utf8.h"

#include <gtest/gtest.h>

namespace tovals {
namespace {

TEST(Utf8, DecodesLikeAStandardDecoder) {
    const std::string R = "\xEF\xBF\xBD";  // U+FFFD
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain ascii <x a=\"1\"/>", "plain ascii <x a=\"1\"/>"},
        {"\xC3\xA9t\xC3\xA9 \xE8\xA1\xA8 \xF0\x9F\x98\x80", "\xC3\xA9t\xC3\xA9 \xE8\xA1\xA8 \xF0\x9F\x98\x80"},
        {"\xEF\xBB\xBFhi", "hi"},                             // byte-order mark dropped
        {"hi\xEF\xBB\xBF", "hi\xEF\xBB\xBF"},                 // but only at the start
        {"a\x80z", "a" + R + "z"},                            // lone continuation byte
        {"caf\xE9 ok", "caf" + R + " ok"},                    // Latin-1 byte
        {"\xC0\xAF", R + R},                                  // overlong
        {"\xE0\x80\x80", R + R + R},                          // overlong three-byte form
        {"\xED\xA0\x80", R + R + R},                          // surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},                  // above U+10FFFF
        {"\xF0\x9F\x98", R},                                  // truncated at the end: one replacement
        {"\xF0\x9F\x98z", R + "z"},                           // truncated in the middle
        {"\xE2\x82", R},
        {"\xFF\xFE", R + R},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"0123456789abcdef\x80", "0123456789abcdef" + R},  // after the eight-byte fast path
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(toValidUtf8(input), expected) << "input bytes: " << ::testing::PrintToString(input);
        EXPECT_EQ(isValidUtf8(input), expected.find(R) == std::string::npos) << ::testing::PrintToString(input);
    }
}

}  // namespace
}  // namespace tovals
