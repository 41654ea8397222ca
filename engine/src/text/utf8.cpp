#include "tovals/text/utf8.h"

#include <cstdint>
#include <cstring>

namespace tovals {
namespace {

// Length of the well-formed sequence starting at text[i], or 0 when it is ill-formed. Follows the
// table of well-formed byte sequences (no overlongs, no surrogates, nothing above U+10FFFF).
std::size_t sequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t b0 = byte(i);
    const std::size_t left = text.size() - i;
    const auto cont = [&](std::size_t k, std::uint8_t lo = 0x80, std::uint8_t hi = 0xBF) {
        return k < left && byte(i + k) >= lo && byte(i + k) <= hi;
    };
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
    if (b0 == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (b0 == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (b0 == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (b0 >= 0xF1 && b0 <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (b0 == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// Bytes of the maximal prefix of a valid sequence at text[i] (at least 1): what one U+FFFD replaces.
std::size_t invalidRunLength(std::string_view text, std::size_t i) {
    std::size_t n = 1;
    const auto b0 = static_cast<std::uint8_t>(text[i]);
    const std::size_t expected = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 1;
    while (n < expected && i + n < text.size() && sequenceLength(text.substr(0, i + n + 1), i) == 0) {
        // Keep extending only while the bytes so far could still start a valid sequence.
        std::string probe(text.substr(i, n + 1));
        probe.append(expected - probe.size(), '\x80');
        if (sequenceLength(probe, 0) == 0) break;
        ++n;
    }
    return n;
}

std::size_t firstInvalid(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // ASCII dominates XML: skip eight plain bytes at a time.
        if (i + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const std::size_t n = sequenceLength(text, i);
        if (n == 0) return i;
        i += n;
    }
    return text.size();
}

}  // namespace

bool isValidUtf8(std::string_view text) { return firstInvalid(text) == text.size(); }

std::string toValidUtf8(std::string bytes) {
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    std::size_t bad = firstInvalid(bytes);
    if (bad == bytes.size()) return bytes;

    std::string out;
    out.reserve(bytes.size() + 16);
    std::string_view text(bytes);
    out.append(text.substr(0, bad));
    std::size_t i = bad;
    while (i < text.size()) {
        const std::size_t n = sequenceLength(text, i);
        if (n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out.append("\xEF\xBF\xBD");
            i += invalidRunLength(text, i);
        }
    }
    return out;
}

}  // namespace tovals
