#pragma once
// One worksheet part read into its SheetSnapshot JSON: the cells (sheet_data) and the layout
// (tab colour, frozen pane, default row height, columns, rows, merges, row and column counts).
#include <string>
#include <string_view>

#include "json/json_writer.h"
#include "xlsx/read/sheet_data.h"

namespace tovals::xlsxread {

struct SheetInput {
  std::string_view id;
  std::string_view name;
  bool hidden = false;
  std::string_view legacyTabColor;  // <sheetTab rgb> from the workbook part
};

// Writes the sheet's JSON object into `out`.
void readWorksheet(std::string_view xml, const SheetInput& sheet, const CellReadContext& context, JsonWriter& out);

}  // namespace tovals::xlsxread
