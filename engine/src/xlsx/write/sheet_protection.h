#pragma once
// The `<sheetProtection>` element of a locked sheet.
#include <string>

#include "xlsx/write/snapshot_json.h"

namespace tovals::xlsxwrite {

// Only for `protection.locked` true. The stored attribute text is written as it stands (leading white
// space removed) when it is a clean list of the element's attributes; otherwise its known, clean
// attributes are kept, and `sheet="1"` stands in when none remain.
void appendSheetProtection(std::string& out, const JsonValue* sheet);

}  // namespace tovals::xlsxwrite
