#include "tovals/json/json_escape.h"

#include <gtest/gtest.h>

namespace tovals {
namespace {

TEST(JsonEscape, QuotesAndEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {"say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
        {"line\nnext\r\ttab\b\f", R"("line\nnext\r\ttab\b\f")"},
        {std::string("nul\0x\x1f", 6), R"("nul\u0000x\u001f")"},
        {"\xC3\xA9 \xF0\x9F\x98\x80 /", "\"\xC3\xA9 \xF0\x9F\x98\x80 /\""},
    };
    for (const auto& [input, expected] : cases) {
        std::string out = "[";
        appendJsonString(out, input);
        EXPECT_EQ(out, "[" + expected);
    }
}

}  // namespace
}  // namespace tovals
