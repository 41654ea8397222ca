#include "docx/tables.h"

namespace tovals::docxread {

void openTable(TableScan& scan, std::size_t offset) {
  if (++scan.depth > 1) return;
  scan.tables.push_back({offset, {}});
  scan.rowOpen = false;
  scan.cellOpen = false;
}

void closeTable(TableScan& scan) {
  if (scan.depth == 0) return;  // a stray end tag
  if (--scan.depth > 0) return;
  scan.rowOpen = false;
  scan.cellOpen = false;
}

void openRow(TableScan& scan, bool empty) {
  if (scan.depth != 1) return;
  scan.tables.back().rows.emplace_back();
  scan.rowOpen = !empty;
  scan.cellOpen = false;
}

void closeRow(TableScan& scan) {
  if (scan.depth != 1) return;
  scan.rowOpen = false;
  scan.cellOpen = false;
}

void openCell(TableScan& scan, bool empty) {
  if (scan.depth != 1) return;
  std::vector<std::vector<std::string>>& rows = scan.tables.back().rows;
  if (!scan.rowOpen) {
    // A cell outside any row: keep its text in a row of its own rather than lose it.
    rows.emplace_back();
    scan.rowOpen = true;
  }
  rows.back().emplace_back();
  scan.cellOpen = !empty;
}

void closeCell(TableScan& scan) {
  if (scan.depth == 1) scan.cellOpen = false;
}

bool insideTable(const TableScan& scan) { return scan.depth > 0; }

std::string* openCellText(TableScan& scan) {
  if (scan.depth == 0 || !scan.cellOpen) return nullptr;
  return &scan.tables.back().rows.back().back();
}

std::size_t tableWidth(const DocxTable& table) {
  std::size_t width = 0;
  for (const std::vector<std::string>& row : table.rows) width = row.size() > width ? row.size() : width;
  return width;
}

}  // namespace tovals::docxread
