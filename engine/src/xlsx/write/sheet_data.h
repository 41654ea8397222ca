#pragma once
// The `<sheetData>` element: rows and cells, and the extent that `<dimension>` reports.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "xlsx/write/hyperlinks.h"
#include "xlsx/write/shared_strings.h"
#include "xlsx/write/snapshot_json.h"
#include "xlsx/write/style_registry.h"

namespace tovals::xlsxwrite {

struct RowEntry {
    std::int32_t row = 0;
    const JsonValue* cells = nullptr;   // the row's record in `cellData`
    const JsonValue* record = nullptr;  // its `rowData` entry
};

struct Extent {
    long long firstRow = -1, lastRow = -1, firstColumn = -1, lastColumn = -1;
    void addRow(long long row);
    void addColumn(long long column);
};

struct SheetRows {
    std::vector<RowEntry> rows;  // ascending, each row once
    Extent extent;               // cells with a value, style or formula, and the `rowData` rows
    std::size_t cellCount = 0;
};

// The rows written: the union of the index keys of `cellData` and `rowData` within the format's limits.
SheetRows collectSheetRows(const JsonValue* cellData, const JsonValue* rowData);

// The `ref` of `<dimension>`: "A1" when no cell or row contributes; column A when only rows do.
std::string dimensionRef(const Extent& extent);

// Once the part text passes this size between rows, it is handed to `CellWriter::drain`.
inline constexpr std::size_t kDrainBytes = std::size_t{1} << 20;

struct CellWriter {
    StyleRegistry& styles;
    const SharedStringCache& strings;
    std::string scratch;
    std::vector<std::pair<std::int32_t, const JsonValue*>> columns;  // reused per row
    // Takes the part text written so far and leaves it empty, so a large sheet is never held whole;
    // without it the whole part stays in the output string.
    std::function<void(std::string&)> drain;
    // When set, the links of the cells' rich text are gathered here as the cells are written.
    std::vector<HyperlinkEntry>* links = nullptr;
    std::int32_t row = 0;  // the row being written
};

void appendSheetDataXml(std::string& out, const SheetRows& rows, CellWriter& writer);

// One `<c>` element, or nothing. `rowText` is the row's 1-based number as text.
void appendCellXml(std::string& out, const JsonValue& cell, std::string_view rowText, std::int32_t column,
                   CellWriter& writer);

}  // namespace tovals::xlsxwrite
