#include "xlsx/read/cell_ranges.h"

namespace tovals::xlsxread {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::optional<CellRange> parseRangeRef(std::string_view part) {
  if (part.find(':') != std::string_view::npos) return parseRangeA1(part);
  const auto cell = parseCellA1(part);
  if (!cell) return std::nullopt;
  return CellRange{cell->first, cell->first, cell->second, cell->second};
}

std::vector<CellRange> parseRangeList(std::string_view list) {
  std::vector<CellRange> ranges;
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && isSpace(list[i])) ++i;
    const std::size_t start = i;
    while (i < list.size() && !isSpace(list[i])) ++i;
    if (i > start) {
      if (const std::optional<CellRange> range = parseRangeRef(list.substr(start, i - start))) ranges.push_back(*range);
    }
  }
  return ranges;
}

void writeCellRange(JsonWriter& out, const CellRange& range) {
  out.beginObject();
  out.key("startRow");
  out.integer(range.startRow);
  out.key("endRow");
  out.integer(range.endRow);
  out.key("startColumn");
  out.integer(range.startColumn);
  out.key("endColumn");
  out.integer(range.endColumn);
  out.endObject();
}

}  // namespace tovals::xlsxread
