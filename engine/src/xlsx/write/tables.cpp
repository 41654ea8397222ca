/*
 * Produces the text of a table part by one of two routes. buildTableXml first checks the stored
 * attributes and body and writes them back unchanged if they pass; otherwise rebuiltTableXml
 * composes a plain table from the record's range, names, row counts and columns. An empty result
 * from the second route is passed on to the caller as it is.
 */
#include "xlsx/write/tables.h"

#include <cmath>
#include <set>
#include <vector>

#include "xlsx/write/cell_ranges.h"
#include "xlsx/write/raw_xml.h"
#include "xlsx/write/write_text.h"
#include "xlsx/write/xml_escape.h"

namespace tovals::xlsxwrite {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The attributes must parse, bind xmlns to the main namespace and include a ref, whose value is
// not read here. A record with no stored form fails as well, since empty attributes have no xmlns.
// The full check of the body comes last, so it runs only when the cheaper tests hold.
bool storedFormUsable(std::string_view attributes, std::string_view body) {
    std::vector<RawAttribute> parsed;
    if (!parseRawAttributes(attributes, parsed)) return false;
    bool mainNamespace = false;
    bool hasRef = false;
    for (const RawAttribute& attribute : parsed) {
        if (attribute.name == "xmlns") mainNamespace = attribute.value == kMainNamespace;
        if (attribute.name == "ref") hasRef = true;
    }
    // The schema needs the column list; a body without one is rebuilt.
    return mainNamespace && hasRef && body.find("<tableColumns") != std::string_view::npos && isWellFormedFragment(body);
}

// Folds ASCII letters only, for comparing names without regard to case; the bytes of other
// characters are kept, so UTF-8 text stays intact.
std::string upperCased(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// The column names of a rebuilt table: one per column of its range, from the stored columns in order,
// "Column{i}" where a name is missing or repeats.
std::vector<std::string> columnNames(const JsonValue* columns, long long width) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::size_t next = 0;
    const bool list = columns && columns->IsArray();
    for (long long i = 0; i < width; ++i) {
        std::string name;
        if (list && next < columns->Size()) name = std::string(textOf(member(&(*columns)[static_cast<rapidjson::SizeType>(next++)], "name")).value_or(""));
        // With width 3 and stored names "Qty" and "qty" the result is Qty, Column2, Column3: the
        // second repeats the first apart from case, and the third has no entry. Stored entries
        // beyond the width are ignored.
        if (name.empty() || seen.count(upperCased(name))) {
            name = "Column";
            appendInt(name, i + 1);
        }
        // Has to come before the move, which leaves name unspecified.
        seen.insert(upperCased(name));
        names.push_back(std::move(name));
    }
    return names;
}

std::string rebuiltTableXml(const JsonValue& table, int number) {
    const auto range = parseReferencePart(textOf(member(&table, "ref")).value_or(""));
    if (!range) return {};
    std::string_view displayName = textOf(member(&table, "displayName")).value_or("");
    std::string_view name = textOf(member(&table, "name")).value_or("");
    // displayName may become a view of this string, so it has to live until the text is built.
    std::string fallback = "Table";
    appendInt(fallback, number);
    // Each name stands in for the other; with both missing, table 3 is called Table3 in both.
    if (displayName.empty()) displayName = name.empty() ? std::string_view(fallback) : name;
    if (name.empty()) name = displayName;
    const auto headerRows = numberOf(member(&table, "headerRowCount"));
    const auto totalsRows = numberOf(member(&table, "totalsRowCount"));
    // A missing count means one header row, the format's default, so the attribute is written only
    // to turn the header off.
    const bool header = !headerRows || *headerRows != 0;
    // 1.7 gives 1 totals row; 0.5, negative and missing values give 0.
    const long long totals = totalsRows && *totalsRows >= 1 ? static_cast<long long>(std::trunc(*totalsRows)) : 0;

    std::string out(kDeclaration);
    out += "<table xmlns=\"";
    out += kMainNamespace;
    out += "\"";
    appendIntAttribute(out, "id", number);
    out += " name=\"";
    appendXmlEscape(out, name, XmlPlace::Attribute);
    out += "\" displayName=\"";
    appendXmlEscape(out, displayName, XmlPlace::Attribute);
    out += "\" ref=\"";
    appendRangeText(out, *range);
    out += "\"";
    if (!header) out += " headerRowCount=\"0\"";
    if (totals > 0) appendIntAttribute(out, "totalsRowCount", totals);
    out += ">";
    // Both ends belong to the range, hence the + 1: B to D is three columns.
    const std::vector<std::string> names = columnNames(member(&table, "columns"), range->endColumn - range->startColumn + 1);
    out += "<tableColumns";
    appendIntAttribute(out, "count", static_cast<long long>(names.size()));
    out += ">";
    for (std::size_t i = 0; i < names.size(); ++i) {
        out += "<tableColumn";
        appendIntAttribute(out, "id", static_cast<long long>(i + 1));
        out += " name=\"";
        appendXmlEscape(out, names[i], XmlPlace::Attribute);
        out += "\"/>";
    }
    out += "</tableColumns>";
    if (const std::string_view style = textOf(member(&table, "styleName")).value_or(""); !style.empty()) {
        out += "<tableStyleInfo name=\"";
        appendXmlEscape(out, style, XmlPlace::Attribute);
        out += "\" showFirstColumn=\"0\" showLastColumn=\"0\" showRowStripes=\"1\" showColumnStripes=\"0\"/>";
    }
    out += "</table>";
    return out;
}

}  // namespace

std::string buildTableXml(const JsonValue& table, int number) {
    const std::string_view attributes = textOf(member(&table, "rawAttrs")).value_or("");
    const std::string_view body = textOf(member(&table, "rawBody")).value_or("");
    if (!storedFormUsable(attributes, body)) return rebuiltTableXml(table, number);
    std::string out(kDeclaration);
    out += "<table ";
    out += attributes;
    out += ">";
    out += body;
    out += "</table>";
    return out;
}

}  // namespace tovals::xlsxwrite
