/*
 * Copies text into XML while replacing what the markup or the character set forbids. The public
 * functions differ only in the escaper and place they pass to one shared loop, appendEscaped,
 * which walks the bytes once and copies unchanged stretches in one piece. The functions returning
 * a string wrap the appending ones.
 */
#include "xlsx/write/xml_escape.h"

#include <cstdint>

namespace tovals::xlsxwrite {
namespace {

// Selects the treatment of quotation marks: Full escapes both kinds, Attribute only the double
// one, TextContent neither. Attribute also removes tabs and line breaks.
enum class Escaper { Full, Attribute, TextContent };

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence starting at text[i] (2 to 4), or 0 when ill-formed.
std::size_t validSequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    const std::size_t left = text.size() - i;
    const auto cont = [&](std::size_t k) { return (byte(i + k) & 0xC0) == 0x80; };
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII. The length
    // is tested before the continuation bytes so that nothing is read past the end.
    if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && cont(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !cont(1) || !cont(2)) return 0;
        const unsigned char second = byte(i + 1);
        if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
        if (lead == 0xED && second >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
        const unsigned char second = byte(i + 1);
        if (lead == 0xF0 && second < 0x90) return 0;  // overlong
        if (lead == 0xF4 && second >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "_xHHHH_" at text[i]: the format's escape, which readers decode in string values.
bool looksLikeHexEscape(std::string_view text, std::size_t i) {
    // The caller has already matched the underscore at text[i]. The size test comes first, as the
    // reads go up to text[i + 6].
    return i + 7 <= text.size() && text[i + 1] == 'x' && isHex(text[i + 2]) && isHex(text[i + 3]) &&
           isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == '_';
}

void appendHexEscape(std::string& out, unsigned code) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "_x";
    // Four hex digits, highest first: code 0x0B gives "_x000B_".
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(code >> shift) & 0xF]);
    out.push_back('_');
}

void appendEscaped(std::string& out, std::string_view text, Escaper escaper, XmlPlace place) {
    const bool inAttribute = place == XmlPlace::Attribute;
    // Start of the stretch not yet copied. A branch that keeps its bytes only advances `i`; one
    // that replaces or drops them calls flush() first and then moves both positions past them,
    // otherwise text would be lost or repeated.
    std::size_t plainStart = 0;
    std::size_t i = 0;
    const auto flush = [&] {
        if (i > plainStart) out.append(text.data() + plainStart, i - plainStart);
    };
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const char* entity = nullptr;
        switch (c) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '"':
                if (escaper != Escaper::TextContent) entity = "&quot;";
                break;
            case '\'':
                if (escaper == Escaper::Full) entity = "&apos;";
                break;
            default: break;
        }
        if (entity) {
            flush();
            out += entity;
            plainStart = ++i;
            continue;
        }
        if (c == '_' && !inAttribute && looksLikeHexEscape(text, i)) {
            // A literal "_x0041_" would read back as "A": escape its underscore.
            flush();
            // Only the underscore is replaced, so "_x0041_" becomes "_x005F_x0041_". Its closing
            // underscore is examined again later, since it may begin another such sequence, as in
            // "_x0041_x0042_".
            out += "_x005F_";
            plainStart = ++i;
            continue;
        }
        if (c >= 0x20 && c < 0x80) {
            ++i;
            continue;
        }
        if (c < 0x20) {
            const bool lineBreakOrTab = c == '\t' || c == '\n' || c == '\r';
            if (lineBreakOrTab && escaper == Escaper::Attribute) {
                flush();
                // Nothing takes the place of the character, so "a\nb" becomes "ab".
                plainStart = ++i;  // removed
                continue;
            }
            // A carriage return written as itself reaches readers as a line feed (XML end-of-line
            // handling): only a reference keeps it.
            if (lineBreakOrTab && !inAttribute && c != '\r') {
                ++i;
                continue;
            }
            flush();
            // Tabs and line feeds get here only in attributes, carriage returns in both places.
            // Another control character in an attribute matches neither branch and is dropped.
            if (lineBreakOrTab) {
                out += c == '\t' ? "&#9;" : c == '\n' ? "&#10;" : "&#13;";
            } else if (!inAttribute) {
                appendHexEscape(out, c);
            }
            plainStart = ++i;
            continue;
        }
        const std::size_t length = validSequenceLength(text, i);
        if (length == 0) {
            flush();
            out += kReplacement;
            // Advances by one byte, not by the length the lead byte promised, so that a valid
            // character after a broken sequence survives: E2 82 followed by "A" gives two
            // replacement characters and then "A".
            plainStart = ++i;
            continue;
        }
        // U+FFFE and U+FFFF are not XML characters either.
        if (length == 3 && c == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            static_cast<unsigned char>(text[i + 2]) >= 0xBE) {
            flush();
            if (!inAttribute) appendHexEscape(out, static_cast<unsigned char>(text[i + 2]) == 0xBE ? 0xFFFE : 0xFFFF);
            // Both positions move past the three bytes of the character.
            plainStart = i += 3;
            continue;
        }
        i += length;
    }
    // Copies the tail, which is the whole text when nothing needed replacing.
    flush();
}

}  // namespace

void appendXmlEscape(std::string& out, std::string_view text, XmlPlace place) {
    appendEscaped(out, text, Escaper::Full, place);
}

std::string xmlEscape(std::string_view text, XmlPlace place) {
    std::string out;
    appendXmlEscape(out, text, place);
    return out;
}

void appendEscapeXmlAttribute(std::string& out, std::string_view text) {
    appendEscaped(out, text, Escaper::Attribute, XmlPlace::Attribute);
}

std::string escapeXmlAttribute(std::string_view text) {
    std::string out;
    appendEscapeXmlAttribute(out, text);
    return out;
}

void appendEscapeXmlTextContent(std::string& out, std::string_view text) {
    appendEscaped(out, text, Escaper::TextContent, XmlPlace::Text);
}

std::string escapeXmlTextContent(std::string_view text) {
    std::string out;
    appendEscapeXmlTextContent(out, text);
    return out;
}

}  // namespace tovals::xlsxwrite
