/*
 * Collects rich-text cells into a table of distinct run lists and writes that table as the
 * shared-strings part. indexOf turns a cell's runs into a key, reuses the index of an equal
 * earlier list or builds a new <si> element, and xml joins the finished elements in index order.
 * Each run's stored formatting goes through runPropertiesXml, which accepts a narrow form of <rPr>
 * element or converts the older attribute text. Stored formatting that fits neither form is
 * dropped while the run's text is kept. Call xml only after the last indexOf, or entries and
 * counts will be missing.
 */
#include "xlsx/write/shared_strings.h"

#include <algorithm>
#include <utility>

#include "xlsx/write/argb_color.h"
#include "xlsx/write/write_text.h"
#include "xlsx/write/xml_escape.h"

namespace tovals::xlsxwrite {
namespace {

// Equal keys exactly when the lists have the same length and each run the same text and rPr.
std::string runListKey(const JsonValue& runs) {
    // Lengths come before the texts so that no content can imitate a boundary. Runs "ab" without
    // rPr and "c" with rPr "x" give "2:ab-1:c+1:x". An absent rPr ("-") and an empty one ("+0:")
    // give different keys, although both are written without formatting.
    std::string key;
    for (const JsonValue& run : runs.GetArray()) {
        const std::string_view text = textOf(member(&run, "text")).value_or("");
        const auto rPr = textOf(member(&run, "rPr"));
        appendInt(key, static_cast<long long>(text.size()));
        key.push_back(':');
        key.append(text);
        if (rPr) {
            key.push_back('+');
            appendInt(key, static_cast<long long>(rPr->size()));
            key.push_back(':');
            key.append(*rPr);
        } else {
            key.push_back('-');
        }
    }
    return key;
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
           c == '-' || c == '.';
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Attribute text: name="value" pairs; values hold no "<" and only the five predefined entities or
// character references.
bool wellFormedAttributes(std::string_view text, std::vector<std::pair<std::string_view, std::string_view>>* out) {
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && isSpace(text[i])) ++i;
        // The only successful way out, reached with nothing but white space left, so an empty text
        // counts as well formed.
        if (i == text.size()) return true;
        const std::size_t nameStart = i;
        while (i < text.size() && isNameChar(text[i])) ++i;
        if (i == nameStart) return false;
        const std::string_view name = text.substr(nameStart, i - nameStart);
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i == text.size() || text[i] != '=') return false;
        ++i;
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i == text.size() || (text[i] != '"' && text[i] != '\'')) return false;
        const char quote = text[i++];
        // The value ends at the next quote of the kind that opened it; the other kind may occur
        // inside.
        const std::size_t end = text.find(quote, i);
        if (end == std::string_view::npos) return false;
        const std::string_view value = text.substr(i, end - i);
        for (std::size_t k = 0; k < value.size(); ++k) {
            if (value[k] == '<') return false;
            if (value[k] == '&') {
                const std::size_t semi = value.find(';', k);
                if (semi == std::string_view::npos) return false;
                // For the value a&amp;b, k is 1 and semi is 5, so the entity is the 3 characters
                // "amp".
                const std::string_view entity = value.substr(k + 1, semi - k - 1);
                const bool known = entity == "amp" || entity == "lt" || entity == "gt" || entity == "quot" ||
                                   entity == "apos" || (entity.size() > 1 && entity[0] == '#');
                if (!known) return false;
            }
        }
        if (out) out->emplace_back(name, value);
        i = end + 1;
        // Pairs need white space between them: b="1"i="1" is refused.
        if (i < text.size() && !isSpace(text[i])) return false;
    }
}

constexpr std::string_view kRunPropertyNames[] = {"rFont",   "charset", "family", "b",      "i",
                                                  "strike",  "outline", "shadow", "condense", "extend",
                                                  "color",   "sz",      "u",      "vertAlign", "scheme"};

// `<rPr>` (or `<rPr/>`) holding only empty child elements of the run-property kinds.
bool isRunPropertiesElement(std::string_view text) {
    if (text.substr(0, 4) != "<rPr") return false;
    std::size_t close = text.find('>');
    if (close == std::string_view::npos) return false;
    // The first four characters are known, so `close` is at least 4 and the index is in range. In
    // "<rPr/>" it is 5, which leaves an empty stretch to check below.
    const bool selfClosing = text[close - 1] == '/';
    // The element takes no attributes of its own.
    for (char c : text.substr(4, close - 4 - (selfClosing ? 1 : 0))) {
        if (!isSpace(c)) return false;
    }
    std::size_t i = close + 1;
    if (selfClosing) {
        while (i < text.size() && isSpace(text[i])) ++i;
        return i == text.size();
    }
    while (true) {
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i == text.size() || text[i] != '<') return false;
        // The closing tag must end the text exactly, which is why the caller trims trailing white
        // space first.
        if (text.substr(i) == "</rPr>") return true;
        const std::size_t end = text.find("/>", i);
        const std::size_t gt = text.find('>', i);
        // The first ">" has to belong to the "/>". This refuses a child with content, such as
        // <b></b>, whose first ">" comes earlier, and also a ">" inside an attribute value.
        if (end == std::string_view::npos || gt != end + 1) return false;
        std::size_t nameEnd = i + 1;
        while (nameEnd < end && isNameChar(text[nameEnd])) ++nameEnd;
        const std::string_view name = text.substr(i + 1, nameEnd - i - 1);
        if (std::find(std::begin(kRunPropertyNames), std::end(kRunPropertyNames), name) ==
            std::end(kRunPropertyNames)) {
            return false;
        }
        const std::string_view attributes = text.substr(nameEnd, end - nameEnd);
        // The name scan stops at the first character that cannot be in a name; anything there
        // other than white space or the end of the tag is refused.
        if (!attributes.empty() && !isSpace(attributes[0])) return false;
        if (!wellFormedAttributes(attributes, nullptr)) return false;
        i = end + 2;
    }
}

// The legacy form: the attributes that followed "<rPr" in an empty element, turned into children.
std::string fromLegacyAttributes(std::string_view text) {
    // Children are written in the order of the attributes, and unknown names are ignored. The text
    // b="1" i="0" becomes <rPr><b/></rPr>, because only "1" and "true" switch a property on.
    std::vector<std::pair<std::string_view, std::string_view>> attributes;
    if (!wellFormedAttributes(text, &attributes)) return {};
    std::string out = "<rPr>";
    const auto on = [](std::string_view v) { return v == "1" || v == "true"; };
    for (const auto& [name, value] : attributes) {
        if (name == "b" && on(value)) out += "<b/>";
        if (name == "i" && on(value)) out += "<i/>";
        if (name == "strike" && on(value)) out += "<strike/>";
        if (name == "u" && on(value)) out += "<u/>";
        if (name == "sz") {
            const auto size = parseNumber(value);
            if (size && *size > 0) {
                out += "<sz val=\"";
                appendDecimal(out, *size);
                out += "\"/>";
            }
        }
        if (name == "name" && !value.empty()) {
            out += "<rFont val=\"";
            out.append(value);  // already checked to be well-formed attribute text
            out += "\"/>";
        }
        if (name == "color") {
            const std::string argb = toArgb(value);
            if (!argb.empty()) out += "<color rgb=\"" + argb + "\"/>";
        }
    }
    // When no attribute produced a child, the result is empty, so the run gets no <rPr> at all.
    return out == "<rPr>" ? std::string() : out + "</rPr>";
}

std::string_view trimStart(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view trimEnd(std::string_view text) {
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string runPropertiesXml(std::string_view stored) {
    // The first characters decide the form. Text that starts like an element is not tried as
    // attributes when the element check fails.
    const std::string_view text = trimStart(stored);
    if (text.substr(0, 4) == "<rPr") {
        const std::string_view element = trimEnd(text);
        return isRunPropertiesElement(element) ? std::string(element) : std::string();
    }
    return fromLegacyAttributes(stored);
}

int SharedStringTable::indexOf(const CellFields& fields, const CellContent& content) {
    const JsonValue* runs = usableRuns(fields, content);
    if (!runs) return -1;
    // Counts cells, not entries, and only those whose runs are used. Three cells of which two are
    // alike end up as count 3 and uniqueCount 2.
    ++references_;
    // The current size is the index the new item will have. emplace leaves an existing key's index
    // alone, so items_ and indexByKey_ must grow together, as they do below.
    const auto [it, added] = indexByKey_.emplace(runListKey(*runs), static_cast<int>(items_.size()));
    if (added) {
        std::string item = "<si>";
        for (const JsonValue& run : runs->GetArray()) {
            item += "<r>";
            if (const auto rPr = textOf(member(&run, "rPr"))) item += runPropertiesXml(*rPr);
            item += "<t xml:space=\"preserve\">";
            appendXmlEscape(item, textOf(member(&run, "text")).value_or(""));
            item += "</t></r>";
        }
        item += "</si>";
        items_.push_back(std::move(item));
    }
    return it->second;
}

std::string SharedStringTable::xml() const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    appendIntAttribute(out, "count", references_);
    appendIntAttribute(out, "uniqueCount", static_cast<long long>(items_.size()));
    out += ">";
    for (const std::string& item : items_) out += item;
    out += "</sst>";
    return out;
}

}  // namespace tovals::xlsxwrite
