#pragma once
// Tables of the document body, collected as the scan meets their tags. Only top-level tables are
// tables here: a table nested in a cell is part of that cell, so its text joins the cell's text and
// its rows never end the outer table early. Merged cells are not interpreted: a cell spanning grid
// columns (gridSpan) is one cell, and a cell continuing a vertical merge (vMerge) is a cell of its own
// with whatever text it holds (usually none).
#include <cstddef>
#include <string>
#include <vector>

namespace tovals::docxread {

struct DocxTable {
  std::size_t start = 0;                       // offset of its start tag in the part text
  std::vector<std::vector<std::string>> rows;  // cell texts, as many per row as the row has cells
};

struct TableScan {
  std::vector<DocxTable> tables;  // top-level tables in document order, those without rows included
  int depth = 0;                  // tables open at this point, nested ones counted
  bool rowOpen = false;
  bool cellOpen = false;
};

void openTable(TableScan& scan, std::size_t offset);
void closeTable(TableScan& scan);
// Rows and cells count only directly in a top-level table; an empty element still is a row or a cell.
void openRow(TableScan& scan, bool empty);
void closeRow(TableScan& scan);
void openCell(TableScan& scan, bool empty);
void closeCell(TableScan& scan);

bool insideTable(const TableScan& scan);
// The text of the open top-level cell, nested tables included; nullptr outside a cell.
std::string* openCellText(TableScan& scan);

// The largest number of cells in any row.
std::size_t tableWidth(const DocxTable& table);

}  // namespace tovals::docxread
