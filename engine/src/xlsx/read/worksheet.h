#pragma once
// One worksheet part read into its SheetSnapshot JSON: the cells (sheet_data) and the layout
// (tab colour, frozen pane, default row height, columns, rows, merges, row and column counts); the
// feature elements are only collected here (sheet_features reads them).
#include <string>
#include <string_view>

#include "json/json_writer.h"
#include "xlsx/read/sheet_data.h"
#include "xlsx/read/sheet_features.h"

namespace tovals::xlsxread {

struct SheetInput {
  std::string_view id;
  std::string_view name;
  bool hidden = false;
  std::string_view legacyTabColor;  // <sheetTab rgb> from the workbook part
};

// Writes the sheet's JSON object into `out` and leaves it open: the features that come through the
// sheet's relationships are added by the caller. The feature elements met are kept in `features`.
void readWorksheet(std::string_view xml, const SheetInput& sheet, const CellReadContext& context, JsonWriter& out,
                   SheetFeatureElements& features);

}  // namespace tovals::xlsxread
