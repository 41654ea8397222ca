#pragma once
// Reference lists of the feature elements ("A1:B4 D2") and their ranges in the snapshot's form.
#include <optional>
#include <string_view>
#include <vector>

#include "json/json_writer.h"
#include "tovals/text/a1.h"

namespace tovals::xlsxread {

// "B2:D9" (corners put in order) or a single cell "C3"; nothing for any other form.
std::optional<CellRange> parseRangeRef(std::string_view part);
// Every readable part of a list separated by white space; unreadable parts are left out.
std::vector<CellRange> parseRangeList(std::string_view list);

void writeCellRange(JsonWriter& out, const CellRange& range);

}  // namespace tovals::xlsxread
