#pragma once
// The calculation service: a workbook loaded from its snapshot, edited cell by cell, recalculated, its
// values written back. Plain text in and out, so that the page's worker can drive it as it is.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/workbook/calculator.h"
#include "calc/workbook/cell_store.h"
#include "calc/workbook/table_edits.h"

namespace tovals::calc::workbook {

// A table's column names after columns inserted (count > 0) or deleted at `at`, before its range moves.
void adjustTableColumns(TableRecord& table, int at, int count);

class CalcWorkbook {
 public:
  // Throws EngineError when the text is not a snapshot. Formulas without a cached value are computed
  // at once (loadChanges lists the cells that got one).
  // `functions` replaces the function table when given (tests).
  explicit CalcWorkbook(std::string_view snapshotJson, std::span<const FunctionEntry> functions = {});

  // Edits, by sheet index. A value: the cell's formula (if any) goes. A formula: text with "=";
  // `dynamic` says whether a range it gives spills (a formula typed now) or is intersected (a legacy
  // file's). Without it the cell keeps the kind its formula had, a new formula cell is intersected;
  // a formula written again with the text the cell holds keeps its kind too (the grid rewriting the
  // text of a formula whose references moved).
  void setValue(int sheet, int row, int column, const Value& value);
  void setFormula(int sheet, int row, int column, std::string_view text, std::optional<bool> dynamic = std::nullopt);
  void clearCell(int sheet, int row, int column);
  // The cell's number format ("" or "General" for none): what its readers' results take (result_format.h).
  // No value changes, so nothing goes stale (CELL, which reads formats, is volatile).
  void setFormat(int sheet, int row, int column, std::string_view pattern);
  // Rows and columns: the store and every formula's references move (a reference into deleted cells
  // becomes #REF!).
  void insertRows(int sheet, int row, int count);
  void deleteRows(int sheet, int row, int count);
  void insertColumns(int sheet, int column, int count);
  void deleteColumns(int sheet, int column, int count);
  // Row visibility: rows first..last are shown but for the inclusive runs in `hidden`. Only formulas
  // that skip hidden rows and read those rows recompute.
  void setRowsHidden(int sheet, int first, int last, const std::vector<std::pair<int, int>>& hidden);
  // The rows the sheet's own filter covers (its header row left out), or none when the filter went:
  // a hidden row in them counts as filtered (SUBTOTAL 1-11 skip it too).
  void setSheetFilter(int sheet, std::optional<std::pair<int, int>> rows);
  // Tables made, resized, renamed or given other columns in the window: `was` names the table before
  // (empty for a new one). Formulas that name it or its renamed columns follow. Throws EngineError for
  // a name another table has, or columns that do not match the table's width.
  void setTable(std::string_view was, const TableRecord& table);
  // A removed table: formulas that read it show #REF! (their text stays, so that the table coming back
  // under its name, as an undo brings it, is read again).
  void removeTable(std::string_view name);
  // Sheets; names (text without "=", scope -1 for the workbook).
  void addSheet(std::string_view id, std::string_view name);
  void renameSheet(int sheet, std::string_view name);
  void removeSheet(int sheet);
  void setName(std::string_view name, int scope, std::string_view text);
  void removeName(std::string_view name, int scope);

  // Computes what is stale (volatile formulas always); the cells whose value changed.
  std::vector<CellPosition> recalculate();
  // Computes every formula again.
  std::vector<CellPosition> recalculateAll();

  const std::vector<CellPosition>& loadChanges() const { return loadChanges_; }

  Value value(int sheet, int row, int column) const;
  std::optional<int> sheetIndex(std::string_view name) const { return StoreSheetNames(store_).sheetIndex(name); }
  const Store& store() const { return store_; }
  std::vector<std::string>& warnings() { return warnings_; }
  // Told every 100,000 formulas of a long recalculation.
  void setProgress(std::function<void(std::size_t computed, std::size_t stale)> progress) { calculator_->progress = std::move(progress); }

  // The snapshot text with the computed values written in.
  std::string writeValues(std::string_view snapshotJson) const;
  // Changed cells as JSON, for the page.
  std::string valuesJson(const std::vector<CellPosition>& cells) const;

 private:
  void placeFormula(int sheet, int row, int column, std::string_view text, std::uint8_t flags);
  void removeFormulaAt(int sheet, int row, int column);
  // Whether the cell already holds `text` (the same formula at this place).
  bool holdsFormula(int sheet, int row, int column, std::string_view text) const;
  void restructure(int sheet, bool rows, int at, int count);
  void recompileAll();
  void rewriteTableReferences(const TableRename& rename);

  Store store_;
  std::unique_ptr<Calculator> calculator_;
  std::unordered_map<std::string, std::uint32_t> byShape_;
  std::vector<std::string> warnings_;
  std::vector<CellPosition> loadChanges_;
};

}  // namespace tovals::calc::workbook
