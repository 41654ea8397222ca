#include "xlsx/write/cell_ranges.h"

#include <algorithm>
#include <cmath>

#include "xlsx/write/write_text.h"

namespace tovals::xlsxwrite {
namespace {

std::optional<long long> indexWithin(const JsonValue* value, long long limit) {
    const auto number = numberOf(value);
    if (!number || *number < 0 || *number >= static_cast<double>(limit)) return std::nullopt;
    return static_cast<long long>(std::trunc(*number));
}

}  // namespace

std::optional<CellRange> featureRangeOf(const JsonValue* range) {
    const auto startRow = indexWithin(member(range, "startRow"), kMaxRows);
    const auto endRow = indexWithin(member(range, "endRow"), kMaxRows);
    const auto startColumn = indexWithin(member(range, "startColumn"), kMaxColumns);
    const auto endColumn = indexWithin(member(range, "endColumn"), kMaxColumns);
    if (!startRow || !endRow || !startColumn || !endColumn) return std::nullopt;
    return CellRange{*startRow, std::max(*startRow, *endRow), *startColumn, std::max(*startColumn, *endColumn)};
}

void appendRangeText(std::string& out, const CellRange& range) {
    appendCellRef(out, range.startRow, range.startColumn);
    out.push_back(':');
    appendCellRef(out, range.endRow, range.endColumn);
}

std::optional<std::pair<long long, long long>> parseCellReference(std::string_view ref) {
    std::string plain;
    for (char c : ref) {
        if (c == '$') continue;
        plain.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    const auto cell = parseCellA1(plain);
    if (!cell || cell->first >= kMaxRows || cell->second >= kMaxColumns) return std::nullopt;
    return cell;
}

std::optional<CellRange> parseReferencePart(std::string_view part) {
    const std::size_t colon = part.find(':');
    const auto first = parseCellReference(part.substr(0, colon));
    if (!first) return std::nullopt;
    if (colon == std::string_view::npos) return CellRange{first->first, first->first, first->second, first->second};
    const auto last = parseCellReference(part.substr(colon + 1));
    if (!last) return std::nullopt;
    return CellRange{std::min(first->first, last->first), std::max(first->first, last->first),
                     std::min(first->second, last->second), std::max(first->second, last->second)};
}

void appendReferencePart(std::string& out, const CellRange& range) {
    appendCellRef(out, range.startRow, range.startColumn);
    if (range.startRow == range.endRow && range.startColumn == range.endColumn) return;
    out.push_back(':');
    appendCellRef(out, range.endRow, range.endColumn);
}

}  // namespace tovals::xlsxwrite
