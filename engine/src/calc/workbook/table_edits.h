#pragma once
// Formula text after a table changed in the window: a renamed table or column follows into every
// structured reference to it (or, with no new name, the reference becomes #REF!).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/workbook/cell_store.h"

namespace tovals::calc::workbook {

// What a structured reference to `table` becomes: the table's new name (empty: the table is gone, the
// reference becomes #REF!) and its columns renamed (old, new).
struct TableRename {
  const TableRecord* table = nullptr;
  std::string name;
  std::vector<std::pair<std::string, std::string>> columns;
};

// `text` (with "=") of a formula at `at`, its references to the table rewritten. A reference without a
// table name ([@Q1]) is the table's when `at` lies in it. Text that does not tokenize comes back as it is.
std::string renameTableInFormula(std::string_view text, CellPosition at, const TableRename& rename);

}  // namespace tovals::calc::workbook
