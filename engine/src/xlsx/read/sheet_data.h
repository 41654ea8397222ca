#pragma once
// <sheetData>: rows and cells streamed straight into the cellData JSON, no per-cell records.
#include <string>
#include <string_view>
#include <vector>

#include "json/json_writer.h"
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
};

struct SheetDataResult {
  long long lastRow = -1;     // highest row holding a kept cell or written as an empty <row/>
  long long lastColumn = -1;  // highest column holding a kept cell
  std::vector<RowRecord> rows;  // rows with a height of their own or hidden, in document order
};

// Reads from just past the <sheetData> open tag, writing the cellData object's members into `cells`
// (an object already begun). Returns the offset just past </sheetData> (or the end of the text).
std::size_t readSheetData(std::string_view doc, std::size_t pos, const CellReadContext& context, JsonWriter& cells,
                          SheetDataResult& result);

// Points to pixels as the component counts them: round(pt * 96) / 72.
double pointsToPixels(double points);

}  // namespace tovals::xlsxread
