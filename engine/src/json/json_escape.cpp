#include "tovals/json/json_escape.h"

#include <cstdint>

namespace tovals {

void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Most strings of a sheet are short and need no escape: they go in as one piece, quotes included
    // (in the WebAssembly build each append is a call and a general memcpy).
    constexpr std::size_t kShort = 62;
    if (text.size() <= kShort) {
        char quoted[kShort + 2];
        std::size_t n = 0;
        quoted[n++] = '"';
        for (const char c : text) {
            const auto byte = static_cast<std::uint8_t>(c);
            if (byte < 0x20 || c == '"' || c == '\\') {
                n = 0;
                break;
            }
            quoted[n++] = c;
        }
        if (n > 0) {
            quoted[n++] = '"';
            out.append(quoted, n);
            return;
        }
    }
    // Only ever grow: the wasm build's libc++ shrinks to fit on a smaller reserve, which made every
    // call into a whole-buffer copy when appending to a large output.
    if (out.capacity() < out.size() + text.size() + 2) out.reserve(out.size() + text.size() + 2);
    out.push_back('"');
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, plainStart, i - plainStart);
        plainStart = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
        }
    }
    out.append(text, plainStart, text.size() - plainStart);
    out.push_back('"');
}

}  // namespace tovals
