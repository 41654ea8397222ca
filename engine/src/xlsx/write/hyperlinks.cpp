/*
 * Turns link records from a sheet's list and from cells' rich text into one kind of entry, then
 * writes the sorted entries as XML. An entry is external or internal from the moment it is read,
 * and that choice decides how it is written. An internal link carries its location in the element
 * itself, while an external one carries a relationship id whose number is its place in the
 * caller's target list.
 */
#include "xlsx/write/hyperlinks.h"

#include <algorithm>
#include <cmath>

#include "xlsx/write/write_text.h"
#include "xlsx/write/xml_escape.h"

namespace tovals::xlsxwrite {
namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// `limit` is exclusive and is tested before the fraction is cut: with a limit of 10, 9.7 gives 9,
// while 10 and -0.5 give nothing.
std::optional<long long> indexOf(const JsonValue* value, long long limit) {
    const auto number = numberOf(value);
    if (!number || *number < 0 || *number >= static_cast<double>(limit)) return std::nullopt;
    return static_cast<long long>(std::trunc(*number));
}

}  // namespace

bool isInternalLink(std::string_view url) {
    std::size_t i = 0;
    while (i < url.size() && (isLetter(url[i]) || url[i] == '_')) ++i;
    if (i == 0) return false;
    while (i < url.size() && (isLetter(url[i]) || isDigit(url[i]) || url[i] == '_' || url[i] == '.')) ++i;
    return i < url.size() && url[i] == '!';
}

std::vector<HyperlinkEntry> hyperlinkEntriesOf(const JsonValue* list) {
    std::vector<HyperlinkEntry> out;
    if (!list || !list->IsArray()) return out;
    for (const JsonValue& record : list->GetArray()) {
        const auto row = indexOf(member(&record, "row"), kMaxRows);
        const auto column = indexOf(member(&record, "column"), kMaxColumns);
        if (!row || !column) continue;
        const std::string_view url = textOf(member(&record, "url")).value_or("");
        const JsonValue* external = member(&record, "external");
        // An explicit `external` wins over the form of the url, so a record can mark any url as
        // internal.
        HyperlinkEntry entry{*row, *column, std::string(url), external ? isTruthy(external) : !isInternalLink(url)};
        if (!entry.external) {
            const std::string_view location = textOf(member(&record, "location")).value_or("");
            if (!location.empty()) entry.target.assign(location);
        }
        // Tested after the location had its chance, so an internal record with an empty url
        // survives if it has a location. An external record has only its url.
        if (entry.target.empty()) continue;
        out.push_back(entry);
    }
    return out;
}

void collectCellLinks(const JsonValue* p, long long row, long long column, std::vector<HyperlinkEntry>& out) {
    const JsonValue* ranges = member(member(p, "body"), "customRanges");
    if (!ranges || !ranges->IsArray()) return;
    for (const JsonValue& range : ranges->GetArray()) {
        const std::string_view url = textOf(member(member(&range, "properties"), "url")).value_or("");
        if (url.empty()) continue;
        out.push_back({row, column, std::string(url), !isInternalLink(url)});
    }
}

void appendHyperlinks(std::string& out, std::vector<HyperlinkEntry>& links, std::vector<std::string>& externalTargets) {
    if (links.empty()) return;
    // Must come before the loop, which hands out ids in list order; the stable sort keeps several
    // links of one cell in the order they were collected.
    std::stable_sort(links.begin(), links.end(), [](const HyperlinkEntry& a, const HyperlinkEntry& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    // The schema gives this element no count attribute.
    out += "\n<hyperlinks>";
    for (const HyperlinkEntry& link : links) {
        out += "<hyperlink ref=\"";
        appendCellRef(out, link.row, link.column);
        if (link.external) {
            // Pushed before the id is written, so the new size is the 1-based id. For external,
            // internal, external on an empty list the ids are rId1, none, rId2.
            externalTargets.push_back(link.target);
            out += "\" r:id=\"rId";
            appendInt(out, static_cast<long long>(externalTargets.size()));
        } else {
            out += "\" location=\"";
            appendEscapeXmlAttribute(out, link.target);
        }
        out += "\"/>";
    }
    out += "</hyperlinks>";
}

}  // namespace tovals::xlsxwrite
