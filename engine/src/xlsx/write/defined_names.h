#pragma once
// The workbook's `<definedNames>` block.
#include <string>

#include "xlsx/write/snapshot_json.h"

namespace tovals::xlsxwrite {

// Appends `<definedNames>` for the usable entries of `definedNames`: a name and a formula are needed;
// a leading "=" of the formula is dropped; a sheet scope (1-based `localSheetId`) beyond `sheetCount`
// or a name repeated within one scope is skipped. Nothing when no entry remains.
void appendDefinedNames(std::string& out, const JsonValue* definedNames, std::size_t sheetCount);

}  // namespace tovals::xlsxwrite
