/*
 * Turns the sheet's validation entries into one `<dataValidations>` element. An entry must first
 * pass two gates, a known type and at least one usable range; it then gets its attributes,
 * followed by its formulas as child elements. The items are gathered in a string of their own,
 * because the count attribute stands before them but is known only at the end. Messages are cut
 * and then escaped as attributes, while formulas go through wrapFormulaBody, which may choose a
 * CDATA section.
 */
#include "xlsx/write/data_validations.h"

#include <array>
#include <optional>

#include "xlsx/write/cell_ranges.h"
#include "xlsx/write/write_text.h"
#include "xlsx/write/xml_escape.h"

namespace tovals::xlsxwrite {
namespace {

// The comparison is exact, so "List" is unknown, and so is the empty text that stands in for a
// missing type.
bool isValidationType(std::string_view type) {
    return type == "list" || type == "whole" || type == "decimal" || type == "date" || type == "time" ||
           type == "textLength" || type == "custom" || type == "any";
}

// The usable parts of a reference list, one space between them.
std::string cleanSqref(std::string_view sqref) {
    std::string out;
    std::size_t i = 0;
    while (i < sqref.size()) {
        while (i < sqref.size() && (sqref[i] == ' ' || sqref[i] == '\t' || sqref[i] == '\n' || sqref[i] == '\r')) ++i;
        std::size_t end = i;
        while (end < sqref.size() && sqref[end] != ' ' && sqref[end] != '\t' && sqref[end] != '\n' && sqref[end] != '\r') ++end;
        // Whitespace at the end of the text leaves `end` equal to `i`, so no empty part reaches
        // the parser. The joining space is added before a part once `out` holds something: if the
        // middle one of three parts fails to parse, the other two still end up one space apart.
        if (end > i) {
            if (const auto range = parseReferencePart(sqref.substr(i, end - i))) {
                if (!out.empty()) out.push_back(' ');
                appendReferencePart(out, *range);
            }
        }
        i = end;
    }
    return out;
}

// A missing or empty formula writes no element at all, rather than an empty one.
void appendFormulaElement(std::string& out, std::string_view name, const JsonValue* formula) {
    const std::string_view body = textOf(formula).value_or("");
    if (body.empty()) return;
    out += "<";
    out += name;
    out += ">";
    out += wrapFormulaBody(body);
    out += "</";
    out += name;
    out += ">";
}

}  // namespace

std::string wrapFormulaBody(std::string_view body) {
    // Escaping first also settles the characters XML cannot carry; the three entities are then
    // undone inside a CDATA section.
    const std::string escaped = escapeXmlTextContent(body);
    if (body.find_first_of("<>&") == std::string_view::npos || body.find("]]>") != std::string_view::npos) return escaped;
    std::string out = "<![CDATA[";
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const std::string_view rest = std::string_view(escaped).substr(i);
        // `i` advances by one less than the entity's length, as the loop adds the last step.
        // "A1<5" is escaped to "A1&lt;5" and becomes "A1<5" again inside the section. A body that
        // spells out "&lt;" arrives as "&amp;lt;"; the scan resumes after "&amp;", so it comes
        // back as "&lt;" and is not undone twice.
        if (rest.substr(0, 5) == "&amp;") {
            out.push_back('&');
            i += 4;
        } else if (rest.substr(0, 4) == "&lt;") {
            out.push_back('<');
            i += 3;
        } else if (rest.substr(0, 4) == "&gt;") {
            out.push_back('>');
            i += 3;
        } else {
            out.push_back(escaped[i]);
        }
    }
    out += "]]>";
    return out;
}

// The schema's enumerations; the file's defaults (stop, between) are left implicit.
constexpr std::array<std::string_view, 2> kErrorStyles = {"warning", "information"};
constexpr std::array<std::string_view, 7> kOperators = {"notBetween", "equal", "notEqual", "greaterThan",
                                                        "greaterThanOrEqual", "lessThan", "lessThanOrEqual"};

// Writes nothing for a value that is not listed, so a missing, unknown or default one ("stop",
// "between") leaves a reader with the format's default. The value can go out unescaped because it
// equals a listed choice.
template <std::size_t N>
void appendChoiceAttribute(std::string& out, std::string_view name, std::string_view value,
                           const std::array<std::string_view, N>& allowed) {
    for (const std::string_view choice : allowed) {
        if (value != choice) continue;
        out += ' ';
        out += name;
        out += "=\"";
        out += value;
        out += '"';
        return;
    }
}

// The first `limit` characters of UTF-8 text (a character is cut whole, never split).
std::string_view firstCharacters(std::string_view text, std::size_t limit) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // The test comes before the count, so the cut falls on the first byte of the character
        // that is one too many. For "aéb" and a limit of 2 that is "b" at byte 3, and the result
        // is "aé" with both bytes of its "é".
        if (count == limit) return text.substr(0, i);
        ++count;
    }
    return text;
}

// Messages are limited by the format (titles 32, texts 255 characters); longer ones are cut.
void appendMessageAttribute(std::string& out, std::string_view name, const JsonValue* value) {
    const std::optional<std::string_view> text = textOf(value);
    if (!text || text->empty()) return;
    // "itle" matches errorTitle and promptTitle, which get 32; error and prompt get 255.
    const std::size_t limit = name.find("itle") != std::string_view::npos ? 32 : 255;
    out += ' ';
    out += name;
    out += "=\"";
    // Cutting before escaping makes the limit count the message's own characters and keeps an
    // entity from being split.
    appendEscapeXmlAttribute(out, firstCharacters(*text, limit));
    out += '"';
}

void appendDataValidations(std::string& out, const JsonValue* sheet) {
    const JsonValue* entries = member(sheet, "dataValidations");
    if (!entries || !entries->IsArray()) return;
    std::string items;
    long long count = 0;
    for (const JsonValue& entry : entries->GetArray()) {
        const std::string_view type = textOf(member(&entry, "type")).value_or("");
        if (!isValidationType(type)) continue;
        const std::string sqref = cleanSqref(textOf(member(&entry, "sqref")).value_or(""));
        if (sqref.empty()) continue;
        // "any" (a rule that only shows its messages) is the format's "none".
        items += "<dataValidation type=\"";
        items += type == "any" ? std::string_view("none") : type;
        items += "\"";
        appendChoiceAttribute(items, "errorStyle", textOf(member(&entry, "errorStyle")).value_or(""), kErrorStyles);
        appendChoiceAttribute(items, "operator", textOf(member(&entry, "operator")).value_or(""), kOperators);
        if (isOn(member(&entry, "allowBlank"))) items += " allowBlank=\"1\"";
        // The flag is passed on as it stands; in the format, showDropDown="1" hides the arrow of a
        // list cell.
        if (isOn(member(&entry, "showDropDown"))) items += " showDropDown=\"1\"";
        if (isOn(member(&entry, "showInputMessage"))) items += " showInputMessage=\"1\"";
        if (isOn(member(&entry, "showErrorMessage"))) items += " showErrorMessage=\"1\"";
        appendMessageAttribute(items, "errorTitle", member(&entry, "errorTitle"));
        appendMessageAttribute(items, "error", member(&entry, "error"));
        appendMessageAttribute(items, "promptTitle", member(&entry, "promptTitle"));
        appendMessageAttribute(items, "prompt", member(&entry, "prompt"));
        items += " sqref=\"" + sqref + "\">";
        appendFormulaElement(items, "formula1", member(&entry, "formula1"));
        appendFormulaElement(items, "formula2", member(&entry, "formula2"));
        items += "</dataValidation>";
        ++count;
    }
    if (count == 0) return;
    out += "\n<dataValidations";
    appendIntAttribute(out, "count", count);
    out += ">" + items + "</dataValidations>";
}

}  // namespace tovals::xlsxwrite
