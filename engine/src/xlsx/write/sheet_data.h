#pragma once
// The `<sheetData>` element: rows and cells, and the extent that `<dimension>` reports.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "xlsx/write/hyperlinks.h"
#include "xlsx/write/shared_strings.h"
#include "xlsx/write/snapshot_json.h"
#include "xlsx/write/style_registry.h"
#include "tovals/text/a1.h"

namespace tovals::xlsxwrite {

struct RowEntry {
    std::int32_t row = 0;
    std::string_view cells;             // the text of the row's record in `cellData`; empty without one
    const JsonValue* record = nullptr;  // its `rowData` entry
};

struct SheetRows {
    std::vector<RowEntry> rows;  // ascending, each row once
    Extent extent;               // cells with a value, style or formula, and the `rowData` rows
    std::size_t cellCount = 0;
};

// The rows written: the union of the index keys of `cellData` and `rowData` within the format's limits.
SheetRows collectSheetRows(const SheetCells* cells, const JsonValue* rowData);

// The `ref` of `<dimension>`: "A1" when no cell or row contributes; column A when only rows do.
std::string dimensionRef(const Extent& extent);

// Once the part text passes this size between rows, it is handed to `CellWriter::drain`.
inline constexpr std::size_t kDrainBytes = std::size_t{1} << 20;

// A row's record parsed on its own; the pool is cleared for each row and starts in `firstChunk`.
struct RowDom {
    RowDom() : pool(firstChunk.data(), firstChunk.size(), kSnapshotChunkBytes / 8), doc(&pool) {}
    std::vector<char> firstChunk = std::vector<char>(std::size_t{256} << 10);
    JsonAllocator pool;
    JsonDocument doc;
};

struct CellWriter {
    StyleRegistry& styles;
    SharedStringTable& strings;
    std::string scratch;
    std::vector<std::pair<std::int32_t, const JsonValue*>> columns;  // reused per row
    // Takes the part text written so far and leaves it empty, so a large sheet is never held whole;
    // without it the whole part stays in the output string.
    std::function<void(std::string&)> drain;
    // When set, the links of the cells' rich text are gathered here as the cells are written.
    std::vector<HyperlinkEntry>* links = nullptr;
    std::int32_t row = 0;  // the row being written
    bool dynamicArrays = false;  // a cell points at the dynamic-array cell metadata (the package needs it)
    // The sheet's spill ranges met so far, whose error values are written as errors.
    std::vector<CellRange> spills;
    std::unique_ptr<RowDom> rowDom = std::make_unique<RowDom>();
};

void appendSheetDataXml(std::string& out, const SheetRows& rows, CellWriter& writer);

// One `<c>` element, or nothing. `rowText` is the row's 1-based number as text.
void appendCellXml(std::string& out, const JsonValue& cell, std::string_view rowText, std::int32_t column,
                   CellWriter& writer);

}  // namespace tovals::xlsxwrite
