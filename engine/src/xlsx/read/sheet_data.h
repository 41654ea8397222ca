#pragma once
// <sheetData>: rows and cells streamed straight into the cellData JSON, no per-cell records.
#include <string>
#include <string_view>
#include <vector>

#include "json/json_writer.h"
#include "package/part_text_window.h"
#include "text/xml_scan.h"
#include "xlsx/read/rich_text.h"
#include "xlsx/read/shared_strings.h"
#include "xlsx/read/styles.h"
#include "xlsx/read/theme.h"

namespace tovals::xlsxread {

struct RowRecord {
  long long row = 0;
  double h = 0;  // pixels; 0 = no height of its own
  bool hidden = false;
};

struct CellReadContext {
  const std::vector<SharedString>& sharedStrings;
  const ParsedStyles& styles;
  const std::vector<bool>& styleKept;  // by xf index: a non-empty style a cell may refer to
  RichTextIds& richTextIds;
  bool date1904 = false;  // the workbook's date system, for t="d" cells
  bool groupFormulas = false;  // filled-down formulas as the grid's groups (formula_groups.h)
  // By a cell's cm - 1: whether its array formula is a dynamic array (cell_metadata.h).
  const std::vector<bool>* dynamicArrayRecords = nullptr;
};

struct SheetDataResult {
  long long lastRow = -1;     // highest row holding a kept cell or written as an empty <row/>
  long long lastColumn = -1;  // highest column holding a kept cell
  std::vector<RowRecord> rows;  // rows with a height of their own or hidden, in document order
};

// Reads from just past the <sheetData> open tag at `pos` in the window, writing the cellData object's
// members into `cells` (an object already begun); the window slides as the rows are read. Returns the
// offset in window.text() just past </sheetData> (or the end of the part).
std::size_t readSheetData(PartTextWindow& window, std::size_t pos, const CellReadContext& context, JsonWriter& cells,
                          SheetDataResult& result);

// True when the element's close tag was not found in `doc` (completeElement then gives it the rest of
// the text): in a window that more text may follow, it is read again once that has arrived.
inline bool elementRunsToEnd(const XmlElement& element, std::string_view doc) {
  return element.open.kind == XmlTagKind::Open && element.inner.data() + element.inner.size() == doc.data() + doc.size();
}

// Points to pixels as the component counts them: round(pt * 96) / 72.
double pointsToPixels(double points);

}  // namespace tovals::xlsxread
