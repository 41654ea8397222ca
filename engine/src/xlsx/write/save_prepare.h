#pragma once
// The one preparation between a saved workbook record and the writer, run by every save to .xlsx (the
// app's, through the wasm module, and tovals-convert's): the feature records the spreadsheet component
// keeps in the resources list (filters, conditional formats, validations) are lifted onto their sheets
// in the writer's shapes, protection is reduced to what the file says, and names without a name or a
// reference are dropped. Links need no lifting: the worksheet writer reads them from the cells.
#include "xlsx/write/snapshot_json.h"

namespace tovals::xlsxwrite {

void prepareSnapshotForXlsx(JsonDocument& doc);

}  // namespace tovals::xlsxwrite
