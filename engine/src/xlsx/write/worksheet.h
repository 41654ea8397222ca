#pragma once
// A worksheet part, assembled in the schema's element order.
#include <string>
#include <vector>

#include "xlsx/write/differential_formats.h"
#include "xlsx/write/package_plan.h"
#include "xlsx/write/relationships.h"
#include "xlsx/write/sheet_data.h"

namespace tovals::xlsxwrite {

struct WorksheetInput {
    const JsonValue* sheet = nullptr;  // nullptr: the empty stand-in sheet
    const SheetCells* cells = nullptr;  // the rows of its `cellData`
    bool selected = false;             // the first sheet: its view carries the selection mark
    SheetRelationships relationships;  // its tables, comments and drawing parts
    std::vector<DxfEntry>* dxfs = nullptr;  // the workbook's differential formats, appended to
};

// Writes the part into `out` (cleared first; its capacity is reused). Returns the sheet's
// relationships: the input's, with the external hyperlinks found while writing.
SheetRelationships buildWorksheetXml(std::string& out, const WorksheetInput& input, CellWriter& cells);

// The elements, each appending nothing when it has nothing to say.
void appendSheetPr(std::string& out, const JsonValue* sheet);
void appendSheetViews(std::string& out, const JsonValue* sheet, bool selected);
void appendSheetFormatPr(std::string& out, const JsonValue* sheet);
void appendCols(std::string& out, const JsonValue* sheet);
void appendMergeCells(std::string& out, const JsonValue* sheet);

}  // namespace tovals::xlsxwrite
