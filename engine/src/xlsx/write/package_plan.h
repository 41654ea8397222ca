#pragma once
// Which sheets the package holds and under which numbers; which optional parts exist.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xlsx/write/snapshot_json.h"

namespace tovals::xlsxwrite {

struct PlannedSheet {
    int number = 0;                     // i of "sheet{i}.xml", its sheetId and its "rId{i}"
    const JsonValue* sheet = nullptr;   // nullptr for the empty stand-in sheet
    std::string_view id;                // its key in `sheets`
    std::string_view name;              // as written into the workbook part ("Sheet" for an empty name)
    bool hidden = false;
    bool chartSheet = false;            // written as a chart sheet: marked so, no cells, and a drawing
    bool veryHidden = false;            // hidden, and written so that users cannot show it
    int firstTable = 0;                 // k of its first table part; its tables are numbered on from there
    int tableCount = 0;
    int commentsPart = 0;               // N of "comments{N}.xml"; 0 without comments
    int drawingPart = 0;                // n of "drawing{n}.xml"; 0 without drawings
};

struct PackagePlan {
    std::vector<PlannedSheet> sheets;
    bool sharedStrings = false;
    bool cellMetadata = false;  // xl/metadata.xml, for dynamic array formulas
    bool date1904 = false;
    const JsonValue* definedNames = nullptr;
    const JsonValue* calcPr = nullptr;  // iteration settings for circular references
    int tableParts = 0;
    int commentParts = 0;
    int drawingParts = 0;
    int chartParts = 0;
    std::vector<std::pair<std::string, std::string>> chartRelatedParts;  // "/xl/charts/...", content type
    std::vector<std::string_view> imageExtensions;  // distinct, in order of first use
};

// Sheets numbered by their position in `sheetOrder` (an id without a sheet leaves its number unused;
// a repeated id is written once), then the sheets `sheetOrder` misses, in key order, numbered on;
// without `sheetOrder`, the key order of `sheets`. A workbook without sheets gets one empty "Sheet1",
// since the part must list at least one; when every sheet is hidden the first is shown. Throws "buildXlsx: snapshot has no sheets" without `sheets`.
std::vector<PlannedSheet> planSheets(const JsonValue& workbook);

// The table parts in package order (k = 1, 2, ...: sheets in order, each sheet's list in order); a
// table that cannot be written takes no number. Sets each sheet's tables and `plan.tableParts`.
std::vector<std::string> planTables(PackagePlan& plan);

// The comments parts in package order (N = 1, 2, ... over the sheets that have usable comments). Sets
// each sheet's `commentsPart` and `plan.commentParts`.
std::vector<std::string> planComments(PackagePlan& plan);

// The comments' shape parts, numbered as the comments parts `planComments` set (index N - 1).
std::vector<std::string> planCommentShapes(const PackagePlan& plan);

}  // namespace tovals::xlsxwrite
