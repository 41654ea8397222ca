#pragma once
// Ranges of the feature records (conditional formats, filters, validations, tables) as A1 text.
#include <optional>
#include <string>
#include <string_view>

#include "tovals/text/a1.h"
#include "xlsx/write/snapshot_json.h"

namespace tovals::xlsxwrite {

// A `CellRange` record of four numbers inside the format's limits. Its first cell is the start; its
// last the larger of start and end in each direction, so a reversed range shrinks to its start.
// Nothing when a number is missing, negative or beyond the limits.
std::optional<CellRange> featureRangeOf(const JsonValue* range);

// "B2:D9"; a one-cell range as "A1:A1".
void appendRangeText(std::string& out, const CellRange& range);

// One part of a reference list: "C3" or "B2:D9" (any letter case; "$" marks are ignored), ends ordered.
// Nothing for any other form or beyond the limits.
std::optional<CellRange> parseReferencePart(std::string_view part);

// A cell reference alone ("b12", "$C$3") as 0-based row and column; nothing otherwise.
std::optional<std::pair<long long, long long>> parseCellReference(std::string_view ref);

// "C3" for a one-cell range, else "B2:D9": the form a reference list uses.
void appendReferencePart(std::string& out, const CellRange& range);

}  // namespace tovals::xlsxwrite
