#pragma once
// Which sheets the package holds and under which numbers; which optional parts exist.
#include <string_view>
#include <vector>

#include "xlsx/write/snapshot_json.h"

namespace tovals::xlsxwrite {

struct PlannedSheet {
    int number = 0;                     // i of "sheet{i}.xml", its sheetId and its "rId{i}"
    const JsonValue* sheet = nullptr;   // nullptr for the empty stand-in sheet
    std::string_view name;              // as written into the workbook part ("Sheet" for an empty name)
    bool hidden = false;
};

struct PackagePlan {
    std::vector<PlannedSheet> sheets;
    bool sharedStrings = false;
    bool date1904 = false;
};

// Sheets numbered by their position in `sheetOrder` (an id without a sheet leaves its number unused;
// a repeated id is written once), then the sheets `sheetOrder` misses, in key order, numbered on;
// without `sheetOrder`, the key order of `sheets`. A workbook without sheets gets one empty "Sheet1",
// since the part must list at least one; when every sheet is hidden the first is shown. Throws "buildXlsx: snapshot has no sheets" without `sheets`.
std::vector<PlannedSheet> planSheets(const JsonValue& workbook);

}  // namespace tovals::xlsxwrite
