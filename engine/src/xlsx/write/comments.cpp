/*
 * Builds the XML of a sheet's comments part in one pass over the `comments` list. Each comment
 * with a readable cell reference is appended to `list` with the number of its author, while the
 * authors are gathered beside it. The author table comes before the comments in the part but is
 * complete only after the loop, so the pieces are joined at the end.
 */
#include "xlsx/write/comments.h"

#include <unordered_map>
#include <vector>

#include "xlsx/write/cell_ranges.h"
#include "xlsx/write/write_text.h"
#include "xlsx/write/xml_escape.h"

namespace tovals::xlsxwrite {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string buildCommentsXml(const JsonValue* comments) {
    if (!comments || !comments->IsArray()) return {};
    std::vector<std::string_view> authors;
    std::unordered_map<std::string_view, std::size_t> authorIds;
    std::string list;
    for (const JsonValue& comment : comments->GetArray()) {
        const auto cell = parseCellReference(textOf(member(&comment, "ref")).value_or(""));
        if (!cell) continue;
        std::string_view author = trimmed(textOf(member(&comment, "author")).value_or(""));
        if (author.empty()) author = "Unknown";
        // The current count is offered as the id and is kept only for a new name: authors Ann,
        // Bob, Ann get 0, 1 and 0, matching their positions in `authors`.
        const auto [found, added] = authorIds.emplace(author, authors.size());
        if (added) authors.push_back(author);
        const std::size_t authorId = found->second;
        list += "<comment ref=\"";
        appendCellRef(list, cell->first, cell->second);
        list += "\"";
        appendIntAttribute(list, "authorId", static_cast<long long>(authorId));
        list += " shapeId=\"0\"><text><t xml:space=\"preserve\">";
        appendEscapeXmlTextContent(list, textOf(member(&comment, "text")).value_or(""));
        list += "</t></text></comment>";
    }
    // Every accepted comment has an author, if only "Unknown", so no authors means no comments.
    if (authors.empty()) return {};
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\n<authors>";
    for (std::string_view author : authors) {
        out += "<author>";
        appendEscapeXmlAttribute(out, author);
        out += "</author>";
    }
    out += "</authors>\n<commentList>";
    out += list;
    out += "</commentList>\n</comments>";
    return out;
}

}  // namespace tovals::xlsxwrite
