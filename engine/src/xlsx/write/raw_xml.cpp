/*
 * Checks raw XML text without building a tree: one entry point reads a bare attribute list, the
 * other tests whether a fragment's markup is balanced. Both rest on the same attribute scanner,
 * which in turn uses the helpers for names, spaces and references. The scanners work on byte
 * offsets into the text and give up at the first error.
 */
#include "xlsx/write/raw_xml.h"

namespace tovals::xlsxwrite {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes from 0x80 up are accepted, so UTF-8 names pass without being decoded. The cast matters
// where `char` is signed, since such bytes would then be negative.
bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

std::size_t skipSpace(std::string_view text, std::size_t i) {
    while (i < text.size() && isSpace(text[i])) ++i;
    return i;
}

// Length of the name at text[i], 0 when none starts there.
std::size_t nameLength(std::string_view text, std::size_t i) {
    if (i >= text.size() || !isNameStart(text[i])) return 0;
    std::size_t end = i + 1;
    while (end < text.size() && isNameChar(text[end])) ++end;
    return end - i;
}

// An entity or character reference at text[i] ('&'): its length, 0 when malformed.
std::size_t referenceLength(std::string_view text, std::size_t i) {
    std::size_t end = i + 1;
    if (end < text.size() && text[end] == '#') {
        ++end;
        // Only a lowercase x marks a hexadecimal reference. "&#x41;" gives 6, while "&#x;" has no
        // digits and gives 0.
        const bool hex = end < text.size() && text[end] == 'x';
        if (hex) ++end;
        const std::size_t digits = end;
        while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') ||
                                     (hex && ((text[end] >= 'a' && text[end] <= 'f') || (text[end] >= 'A' && text[end] <= 'F'))))) {
            ++end;
        }
        if (end == digits) return 0;
    } else {
        static constexpr std::string_view kNames[] = {"amp", "lt", "gt", "quot", "apos"};
        bool known = false;
        // No name in the list is the start of another, so the first match settles it. Whatever
        // follows must be ";": "&amp;" gives 5, "&ampx;" gives 0.
        for (std::string_view name : kNames) {
            if (text.substr(end, name.size()) == name) {
                end += name.size();
                known = true;
                break;
            }
        }
        if (!known) return 0;
    }
    return end < text.size() && text[end] == ';' ? end + 1 - i : 0;
}

// A value may hold ">" but not a raw "<", and each "&" must begin a complete reference.
bool cleanValue(std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '<') return false;
        if (value[i] == '&') {
            const std::size_t length = referenceLength(value, i);
            if (length == 0) return false;
            // One less than the length, because the loop's own increment takes the last step.
            i += length - 1;
        }
    }
    return true;
}

// Attributes from text[i] up to `>` or `/>`; `i` ends on that mark. False when malformed.
bool scanAttributes(std::string_view text, std::size_t& i, std::vector<RawAttribute>& out) {
    while (true) {
        const std::size_t before = i;
        i = skipSpace(text, i);
        // End of text also counts as success here, as does a "/" with no ">" after it. The callers
        // check where `i` stopped.
        if (i >= text.size() || text[i] == '>' || text[i] == '/') return true;
        // No space is needed before the first attribute, so a bare list may start with a name;
        // `a="1"b="2"` is refused at b.
        if (i == before && !out.empty()) return false;  // attributes must be separated
        const std::size_t nameStart = i;
        const std::size_t length = nameLength(text, i);
        if (length == 0) return false;
        const std::string_view name = text.substr(nameStart, length);
        i = skipSpace(text, i + length);
        if (i >= text.size() || text[i] != '=') return false;
        i = skipSpace(text, i + 1);
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return false;
        const char quote = text[i];
        // Looks for the same kind of quote that opened the value, so the other kind may appear
        // inside it.
        const std::size_t close = text.find(quote, i + 1);
        if (close == std::string_view::npos) return false;
        const std::string_view value = text.substr(i + 1, close - i - 1);
        if (!cleanValue(value)) return false;
        // A repeated name makes the tag malformed. Names are compared as written, prefix included.
        for (const RawAttribute& seen : out) {
            if (seen.name == name) return false;
        }
        // The third part is the attribute's source text from its name to the closing quote, with
        // its original spacing and quotes.
        out.push_back({name, value, text.substr(nameStart, close + 1 - nameStart)});
        i = close + 1;
    }
}

}  // namespace

// Succeeds only if the scan used up the whole text, so a list followed by ">" or "/" is refused.
// On failure `out` may still hold the attributes read before the error.
bool parseRawAttributes(std::string_view text, std::vector<RawAttribute>& out) {
    out.clear();
    std::size_t i = 0;
    return scanAttributes(text, i, out) && i == text.size();
}

// Keeps a stack of open element names and requires it to be empty at the end. Several top-level
// elements, plain text and empty text all pass, since no single root is required.
bool isWellFormedFragment(std::string_view text) {
    std::vector<std::string_view> open;
    std::vector<RawAttribute> attributes;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '&') {
            const std::size_t length = referenceLength(text, i);
            if (length == 0) return false;
            i += length;
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        const auto skipTo = [&](std::string_view start, std::string_view end) {
            // The search starts after the opening mark so the two can't overlap: "<!-->" is an
            // unclosed comment, not a complete one.
            const std::size_t at = text.find(end, i + start.size());
            if (at == std::string_view::npos) return false;
            i = at + end.size();
            return true;
        };
        if (rest.substr(0, 4) == "<!--") {
            if (!skipTo("<!--", "-->")) return false;
            continue;
        }
        if (rest.substr(0, 9) == "<![CDATA[") {
            if (!skipTo("<![CDATA[", "]]>")) return false;
            continue;
        }
        if (rest.substr(0, 2) == "<?") {
            if (!skipTo("<?", "?>")) return false;
            continue;
        }
        if (rest.substr(0, 2) == "</") {
            const std::size_t length = nameLength(text, i + 2);
            // The whole name is measured before comparing, so "</ab>" doesn't close "a". Elements
            // must close in reverse order of opening.
            if (length == 0 || open.empty() || open.back() != text.substr(i + 2, length)) return false;
            open.pop_back();
            i = skipSpace(text, i + 2 + length);
            if (i >= text.size() || text[i] != '>') return false;
            ++i;
            continue;
        }
        const std::size_t length = nameLength(text, i + 1);
        // Also refuses "<!DOCTYPE", as "!" can't start a name and comments and CDATA were handled
        // above.
        if (length == 0) return false;
        const std::string_view name = text.substr(i + 1, length);
        i += 1 + length;
        attributes.clear();
        // The second test catches a tag cut off by the end of the text, which the scanner itself
        // accepts.
        if (!scanAttributes(text, i, attributes) || i >= text.size()) return false;
        if (text[i] == '/') {
            if (i + 1 >= text.size() || text[i + 1] != '>') return false;
            i += 2;
        } else {
            // Only a tag ending in ">" is pushed; a self-closing one has no end tag to wait for.
            open.push_back(name);
            ++i;
        }
    }
    return open.empty();
}

}  // namespace tovals::xlsxwrite
