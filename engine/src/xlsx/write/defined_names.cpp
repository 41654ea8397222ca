#include "xlsx/write/defined_names.h"

#include <cmath>
#include <set>
#include <utility>

#include "xlsx/write/write_text.h"
#include "xlsx/write/xml_escape.h"

namespace tovals::xlsxwrite {
namespace {

// Names compare without regard to ASCII case, as the format's names do.
std::string folded(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

void appendDefinedNames(std::string& out, const JsonValue* definedNames, std::size_t sheetCount) {
    if (!definedNames || !definedNames->IsArray()) return;
    std::set<std::pair<long long, std::string>> seen;
    std::string block;
    for (const JsonValue& entry : definedNames->GetArray()) {
        const std::string_view name = textOf(member(&entry, "name")).value_or("");
        std::string_view formula = textOf(member(&entry, "formulaOrRefString")).value_or("");
        if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
        if (name.empty() || formula.empty()) continue;
        long long scope = -1;
        if (const auto local = numberOf(member(&entry, "localSheetId")); local && *local >= 1) {
            scope = static_cast<long long>(std::trunc(*local)) - 1;
            if (scope >= static_cast<long long>(sheetCount)) continue;
        }
        if (!seen.emplace(scope, folded(name)).second) continue;
        block += "<definedName name=\"";
        appendXmlEscape(block, name, XmlPlace::Attribute);
        block += "\"";
        if (const std::string_view comment = textOf(member(&entry, "comment")).value_or(""); !comment.empty()) {
            block += " comment=\"";
            appendXmlEscape(block, comment, XmlPlace::Attribute);
            block += "\"";
        }
        if (isOn(member(&entry, "hidden"))) block += " hidden=\"1\"";
        if (scope >= 0) appendIntAttribute(block, "localSheetId", scope);
        block += ">";
        appendXmlEscape(block, formula);
        block += "</definedName>";
    }
    if (block.empty()) return;
    out += "<definedNames>";
    out += block;
    out += "</definedNames>";
}

}  // namespace tovals::xlsxwrite
