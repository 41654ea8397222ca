/*
 * Keeps a workbook in memory that can be edited and recalculated. A cell's slot links to an entry
 * of store_.cells, which in turn points to a formula in store_.formulas that several cells may
 * share; a Calculator works over that store. Edits to single cells change the slot and tell the
 * calculator which cell changed, while edits to sheets, tables, names, rows or columns rewrite
 * formula texts or compile them again and build a new calculator. Edits don't compute results
 * themselves: the caller runs recalculate() afterwards, which returns the changed cells and
 * gathers the warnings.
 */
#include "calc/workbook/calc_workbook.h"

#include <algorithm>

#include "calc/workbook/reference_shift.h"
#include "calc/workbook/snapshot_load.h"
#include "calc/workbook/snapshot_values.h"
#include "calc/workbook/table_areas.h"
#include "tovals/error.h"
#include "xlsx/read/formula_groups.h"

namespace tovals::calc::workbook {

// The store has to be filled before the calculator is made over it, and rebuild() has to run
// before the first recalculation. The function table goes in ahead of the load, so it is there
// while the snapshot's formulas are read.
CalcWorkbook::CalcWorkbook(std::string_view snapshotJson, std::span<const FunctionEntry> functions) {
  store_.functions = functions;
  LoadResult loaded = loadSnapshot(store_, snapshotJson);
  warnings_ = std::move(loaded.warnings);
  calculator_ = std::make_unique<Calculator>(store_);
  calculator_->rebuild();
  // Formulas the file left without a value are computed now.
  loadChanges_ = recalculate();
}

// Unlinks the formula but leaves the slot's value alone; callers then write a new value or place
// another formula. The entry in store_.cells is only marked removed, because erasing it would
// shift the indices that other slots and the calculator hold. Such entries stay until
// restructure() builds the list anew.
void CalcWorkbook::removeFormulaAt(int sheet, int row, int column) {
  const CellSlot* slot = slotAt(store_, sheet, row, column);
  if (!slot || !slot->formula) return;
  // A slot stores the formula's index plus one, so that 0 can mean no formula: a link of 1 is
  // store_.cells[0].
  const std::uint32_t index = slot->formula - 1;
  calculator_->unregisterFormula(index);
  store_.cells[index].removed = true;
  slotFor(store_, sheet, row, column).formula = 0;
}

// Overwrites whatever the cell held, a formula included. The old formula is unregistered and the
// cell detached before the new value is written, and the calculator hears of the change last, when
// the store already holds the value.
void CalcWorkbook::setValue(int sheet, int row, int column, const Value& value) {
  if (sheet < 0 || sheet >= static_cast<int>(store_.sheets.size()) || row < 0 || row >= kMaxRows || column < 0 ||
      column >= kMaxColumns) {
    throw EngineError("calculation: no such cell");
  }
  removeFormulaAt(sheet, row, column);
  calculator_->detach(sheet, row, column);
  CellSlot& slot = slotFor(store_, sheet, row, column);
  setSlotValue(store_, slot, value);
  calculator_->cellChanged(sheet, row, column);
}

// Writing a blank also removes a formula in the cell. The cell's number format is kept, since
// formats live in a map of their own.
void CalcWorkbook::clearCell(int sheet, int row, int column) { setValue(sheet, row, column, Value::blank()); }

// Formats are held per sheet as an index into store_.formatCodes, keyed by cell. A cell without an
// entry is General, so setting General or an empty pattern just erases the entry. Neither the
// value nor the calculator is touched.
void CalcWorkbook::setFormat(int sheet, int row, int column, std::string_view pattern) {
  if (sheet < 0 || sheet >= static_cast<int>(store_.sheets.size()) || row < 0 || row >= kMaxRows || column < 0 ||
      column >= kMaxColumns) {
    throw EngineError("calculation: no such cell");
  }
  auto& formats = store_.sheets[static_cast<std::size_t>(sheet)].formats;
  const std::uint64_t key = cellKey(sheet, row, column);
  if (pattern.empty() || pattern == "General") {
    formats.erase(key);
    return;
  }
  const auto known = std::find(store_.formatCodes.begin(), store_.formatCodes.end(), pattern);
  // For an unknown pattern the distance to end() is the index it is about to get: with three codes
  // stored it is 3, and the append below puts the pattern at 3. The index is taken first because
  // appending can invalidate the iterator.
  formats[key] = static_cast<std::uint32_t>(known - store_.formatCodes.begin());
  if (known == store_.formatCodes.end()) store_.formatCodes.emplace_back(pattern);
}

// Adds a formula cell, links its slot and registers it with the calculator. The cell must hold no
// live formula by now, as the old entry would otherwise stay registered without a slot. A text
// that doesn't parse is still placed, with a warning. The state starts as Clean; setFormula()
// reports the change afterwards.
void CalcWorkbook::placeFormula(int sheet, int row, int column, std::string_view text, std::uint8_t flags) {
  FormulaCell cell;
  cell.sheet = sheet;
  cell.row = row;
  cell.column = column;
  cell.flags = flags;
  // Interning gives back the index of a shared formula, so cells whose formulas match in shape can
  // use one compiled entry. byShape_ is the lookup for that and has to agree with store_.formulas.
  cell.shared = internFormula(store_, text, CellPosition{sheet, row, column}, byShape_);
  cell.state = FormulaState::Clean;
  store_.cells.push_back(cell);
  const auto index = static_cast<std::uint32_t>(store_.cells.size() - 1);
  slotFor(store_, sheet, row, column).formula = index + 1;
  calculator_->registerFormula(index);
  if (!store_.formulas[cell.shared].formula) warnings_.push_back("formula does not parse: " + std::string(text));
}

void CalcWorkbook::setFormula(int sheet, int row, int column, std::string_view text, std::optional<bool> dynamic) {
  if (sheet < 0 || sheet >= static_cast<int>(store_.sheets.size()) || row < 0 || row >= kMaxRows || column < 0 ||
      column >= kMaxColumns) {
    throw EngineError("calculation: no such cell");
  }
  // The grid writes every formula again when rows or columns move (its text moved as ours already is):
  // the same formula of the same kind in the same place is no change, nothing compiled or computed.
  // Without a kind given, or when the grid writes back the text the cell holds, the cell keeps its kind.
  const CellSlot* slot = slotAt(store_, sheet, row, column);
  const bool held = slot && slot->formula;
  const bool was = held && (store_.cells[slot->formula - 1].flags & kDynamicArray) != 0;
  const bool same = holdsFormula(sheet, row, column, text);
  // With no kind given, the cell keeps the one it has, or is an ordinary formula if it held none.
  // A request for a dynamic array over the same ordinary text also keeps the ordinary kind. An
  // explicit false does turn a dynamic array into an ordinary formula, and a new text with true
  // becomes dynamic.
  bool spills = dynamic.value_or(false);
  if (held && (!dynamic || (*dynamic && !was && same))) spills = was;
  if (same && spills == was) return;
  removeFormulaAt(sheet, row, column);
  calculator_->detach(sheet, row, column);
  placeFormula(sheet, row, column, text, spills ? kDynamicArray : 0);
  // placeFormula() has just appended the cell, so back() is the one to mark.
  store_.cells.back().flags |= kEdited;
  calculator_->cellChanged(sheet, row, column);
}

// Tells whether the cell already holds this formula, given with or without its leading equals
// sign. Uncertain cases answer false, which only costs the caller a fresh placement.
bool CalcWorkbook::holdsFormula(int sheet, int row, int column, std::string_view text) const {
  const CellSlot* slot = slotAt(store_, sheet, row, column);
  if (!slot || !slot->formula) return false;
  const FormulaCell& cell = store_.cells[slot->formula - 1];
  // An array entered over cells is another kind of formula than the same text in one cell.
  if (cell.removed || (cell.flags & kLegacyArray)) return false;
  const SharedFormula& shared = store_.formulas[cell.shared];
  if (shared.origin.sheet != sheet) return false;
  // Declared outside the branch because text may become a view into it and is read until the end
  // of the method.
  std::string withEquals;
  if (text.empty() || text.front() != '=') {
    withEquals = "=";
    withEquals += text;
    text = withEquals;
  }
  // The shared text is written for its origin cell, so plain comparison works only there.
  // Elsewhere both texts are reduced to a shape relative to their own cell: =A1*2 at B1 and =A2*2
  // at B2 both read the cell to the left and double it. A text that yields no shape never matches.
  if (shared.origin.row == row && shared.origin.column == column) return shared.text == text;
  const std::optional<std::string> wanted = xlsxread::formulaShape(text, row, column);
  return wanted && wanted == xlsxread::formulaShape(shared.text, shared.origin.row, shared.origin.column);
}

// The calculator's warnings are moved out and its list cleared, so a later pass doesn't report
// them a second time.
std::vector<CellPosition> CalcWorkbook::recalculate() {
  std::vector<CellPosition> changed = calculator_->recalculate();
  for (std::string& warning : calculator_->warnings()) warnings_.push_back(std::move(warning));
  calculator_->warnings().clear();
  return changed;
}

std::vector<CellPosition> CalcWorkbook::recalculateAll() {
  calculator_->markAllDirty();
  return recalculate();
}

// A cell with no slot reads as blank. The value is the one last stored; nothing is computed here,
// so after an edit recalculate() has to come first.
Value CalcWorkbook::value(int sheet, int row, int column) const {
  const CellSlot* slot = slotAt(store_, sheet, row, column);
  return slot ? slotValue(store_, *slot) : Value::blank();
}

std::string CalcWorkbook::writeValues(std::string_view snapshotJson) const { return writeValuesIntoSnapshot(snapshotJson, store_); }

std::string CalcWorkbook::valuesJson(const std::vector<CellPosition>& cells) const { return cellValuesJson(store_, cells); }

// ---- structure

void CalcWorkbook::restructure(int sheet, bool rows, int at, int count) {
  // A positive count inserts before at, a negative one deletes that many starting at it. An
  // unknown sheet or a zero count is silently ignored, while a position outside the grid throws
  // before anything is changed.
  if (sheet < 0 || sheet >= static_cast<int>(store_.sheets.size()) || count == 0) return;
  const int limit = rows ? kMaxRows : kMaxColumns;
  if (at < 0 || at >= limit) throw EngineError("calculation: no such row or column");
  const Shift shift{sheet, rows, at, count};
  const StoreSheetNames names(store_);

  // Every formula's text with its references moved, at its cell's new place; the cells themselves
  // then move. Formulas in deleted cells go.
  struct Placed {
    int sheet, row, column;
    std::string text;
    std::uint8_t flags;
    int arrayRows, arrayColumns;
  };
  // Collected before anything moves, because formulaText() finds a formula by its current cell and
  // the lists behind it are cleared further down. Formulas on other sheets are collected too: they
  // may refer to the sheet being changed, and the lists are rebuilt for the whole workbook.
  std::vector<Placed> placed;
  placed.reserve(store_.cells.size());
  for (const FormulaCell& cell : store_.cells) {
    if (cell.removed) continue;
    int row = cell.row;
    int column = cell.column;
    if (cell.sheet == sheet) {
      int& moving = rows ? row : column;
      // Deleting two rows at 3 (count -2) drops rows 3 and 4, and row 5 becomes 3. Inserting two
      // at 3 moves row 3 to 5. A cell pushed beyond the grid's edge is dropped by the check after
      // the move.
      if (count < 0 && moving >= at && moving < at - count) continue;
      if (moving >= at) moving += count;
      if (moving < 0 || moving >= limit) continue;
    }
    Calculator& calc = *calculator_;
    const std::string text = calc.formulaText(cell.sheet, cell.row, cell.column).value_or("=");
    placed.push_back({cell.sheet, row, column, shiftFormulaText(text, cell.sheet, shift, names), cell.flags, cell.arrayRows,
                      cell.arrayColumns});
  }
  // The cells' values move with them.
  SheetCells& cells = store_.sheets[static_cast<std::size_t>(sheet)];
  if (rows) {
    for (ColumnSlots& column : cells.columns) column.shiftRows(at, count, limit);
    // The list of hidden rows may end before the last row, and rows past its end count as shown,
    // so a change beyond it needs no work. On a delete, at - count is the row after the deleted
    // ones, cut to the list's length.
    if (static_cast<std::size_t>(at) < cells.hiddenRows.size()) {
      if (count > 0) cells.hiddenRows.insert(cells.hiddenRows.begin() + at, static_cast<std::size_t>(count), false);
      else cells.hiddenRows.erase(cells.hiddenRows.begin() + at,
                                  cells.hiddenRows.begin() + static_cast<std::ptrdiff_t>(std::min(cells.hiddenRows.size(), static_cast<std::size_t>(at - count))));
    }
    // Filter ranges stretch over inserted rows and shrink with deleted ones.
    for (auto& [first, last] : cells.filterRows) {
      if (count > 0) {
        if (first >= at) first += count;
        if (last >= at) last += count;
      } else {
        // With a filter over rows 1 to 20, deleting rows 15 to 24 gives end 25 and leaves 1 to 14.
        // Deleting rows 1 to 20 leaves 1 to 0, an empty range. The entry stays in the list even
        // then, because setSheetFilter() expects the sheet's own filter at the front while
        // sheetFilter is set.
        const int end = at - count;
        first = first >= end ? first + count : std::min(first, at);
        last = last >= end ? last + count : std::min(last, at - 1);
      }
    }
    // Taken anew from the column lengths, as shifted rows may have made them longer or shorter; a
    // sheet without slots gets -1.
    cells.lastRow = -1;
    for (const ColumnSlots& column : cells.columns) cells.lastRow = std::max(cells.lastRow, column.size() - 1);
  } else if (count > 0) {
    // Columns past the stored ones hold no slots, so an insert out there has nothing to move.
    // After an insert the list is cut to the grid's width, which drops the same columns whose
    // formulas were left out above.
    if (static_cast<std::size_t>(at) < cells.columns.size()) {
      std::vector<ColumnSlots> inserted(static_cast<std::size_t>(count));
      cells.columns.insert(cells.columns.begin() + at, std::make_move_iterator(inserted.begin()), std::make_move_iterator(inserted.end()));
      if (cells.columns.size() > static_cast<std::size_t>(limit)) cells.columns.resize(static_cast<std::size_t>(limit));
    }
  } else if (static_cast<std::size_t>(at) < cells.columns.size()) {
    cells.columns.erase(cells.columns.begin() + at,
                        cells.columns.begin() + static_cast<std::ptrdiff_t>(std::min(cells.columns.size(), static_cast<std::size_t>(at - count))));
  }
  // Built as a new map, since changing keys in place could overwrite entries that haven't moved
  // yet.
  std::unordered_map<std::uint64_t, std::uint32_t> formats;
  for (const auto& [key, format] : cells.formats) {
    // The key holds the column in its low 14 bits and the row in the 20 bits above them: row 5,
    // column 2 gives 5 * 16384 + 2 = 81922 in those bits. Masking the row cuts off what lies
    // higher.
    int row = static_cast<int>((key >> 14) & ((1u << 20) - 1));
    int column = static_cast<int>(key & ((1u << 14) - 1));
    int& moving = rows ? row : column;
    if (count < 0 && moving >= at && moving < at - count) continue;
    if (moving >= at) moving += count;
    if (moving < 0 || moving >= limit) continue;
    formats[cellKey(sheet, row, column)] = format;
  }
  cells.formats = std::move(formats);
  // Tables on the sheet move and stretch.
  for (TableRecord& table : store_.tables) {
    if (table.sheet != sheet) continue;
    // Columns are named by their place: names go with deleted columns, and columns inserted inside get
    // new ones, so that every other name stays on its column.
    if (!rows) adjustTableColumns(table, at, count);
    // adjustTableColumns() works from the table's old bounds, so it has to run before they are
    // changed here.
    int& first = rows ? table.row1 : table.column1;
    int& last = rows ? table.row2 : table.column2;
    // For a table over 2 to 5, inserting one at 2 moves it to 3 to 6, inserting at 4 stretches it
    // to 2 to 6, and inserting at 6 leaves it as it is.
    if (count > 0) {
      if (first >= at) first += count;
      if (last >= at) last += count;
    } else {
      const int end = at - count;  // one past the deleted ones
      // For a table over 2 to 5, deleting 1 and 2 gives 1 to 3, and deleting 4 and 5 gives 2 to 3.
      // Deleting 2 to 5 gives 2 to 1, and a first past the last marks the table for removal below.
      auto shifted = [&](int v) { return v >= end ? v + count : (v >= at ? at : v); };
      first = shifted(first);
      last = last >= end ? last + count : (last >= at ? at - 1 : last);
    }
  }
  // A table whose every row or column went is gone (its readers show #REF!), as the grid's record drops it.
  std::erase_if(store_.tables, [](const TableRecord& table) { return table.row1 > table.row2 || table.column1 > table.column2; });
  // Names move too.
  for (DefinedName& name : store_.names) {
    // Names are stored without the equals sign, so one is put in front for the shift and cut off
    // again. A negative scope means the whole workbook; sheet 0 then serves as the base for the
    // text.
    name.text = shiftFormulaText("=" + name.text, name.scope < 0 ? 0 : name.scope, shift, names).substr(1);
    name.formula = compileFormula(name.text, CellPosition{name.scope < 0 ? 0 : name.scope, 0, 0}, names).formula;
  }

  // Every formula in place again, at its new cell, all computed anew.
  for (std::size_t s = 0; s < store_.sheets.size(); ++s) {
    for (ColumnSlots& column : store_.sheets[s].columns) {
      column.forEach([&](int, CellSlot& slot) {
        slot.formula = 0;
        // The spill flag must be read before the flags are cleared. Spilled values are blanked
        // because their arrays are computed anew and may cover other cells; other values stay
        // until then.
        if (slot.flags & kSpilled) setSlotValue(store_, slot, Value::blank());
        slot.flags = 0;
      });
    }
  }
  // Entries marked removed disappear here, as only the collected formulas come back. byShape_ is
  // emptied along with the formulas it refers to.
  store_.cells.clear();
  store_.formulas.clear();
  byShape_.clear();
  for (const Placed& p : placed) {
    FormulaCell cell;
    cell.sheet = p.sheet;
    cell.row = p.row;
    cell.column = p.column;
    cell.shared = internFormula(store_, p.text, CellPosition{p.sheet, p.row, p.column}, byShape_);
    cell.state = FormulaState::Dirty;
    // Only the kind of formula is carried over, and the other flags are dropped. An array entered
    // over a block of cells also needs its size back.
    cell.flags = p.flags & kDynamicArray;
    if (p.flags & kLegacyArray) {
      cell.flags = kLegacyArray;
      cell.arrayRows = p.arrayRows;
      cell.arrayColumns = p.arrayColumns;
    }
    store_.cells.push_back(cell);
    // After the push the list's size is the new index plus one, just what the slot stores.
    slotFor(store_, p.sheet, p.row, p.column).formula = static_cast<std::uint32_t>(store_.cells.size());
  }
  // The old calculator was set up with indices into the lists that were just replaced, so a new
  // one takes its place. The cells are Dirty, waiting for recalculate().
  calculator_ = std::make_unique<Calculator>(store_);
  calculator_->rebuild();
}

// Keeps the list of column names in step with an insert or delete of sheet columns. It must be
// called while column1 and column2 still hold the old bounds, and it leaves them unchanged.
void adjustTableColumns(TableRecord& table, int at, int count) {
  auto& columns = table.columns;
  if (count < 0) {
    // The deleted range is cut to the table and turned into offsets. For a table over columns 2 to
    // 5, deleting two at 1 gives from 0 and to 1, so just the first name goes. A range wholly
    // outside the table leaves from at or above to, and nothing is erased.
    const int from = std::max(at, table.column1) - table.column1;
    const int to = std::min(at - count, table.column2 + 1) - table.column1;
    if (from < to && from < static_cast<int>(columns.size())) {
      columns.erase(columns.begin() + from, columns.begin() + std::min(to, static_cast<int>(columns.size())));
    }
    return;
  }
  // An insert at the first column moves the whole table, and one after the last doesn't touch it,
  // so neither needs a new name.
  if (at <= table.column1 || at > table.column2) return;
  const auto place = static_cast<std::size_t>(std::min(at - table.column1, static_cast<int>(columns.size())));
  // A name just added takes part in the next search: if Column1 is taken, two inserted columns
  // become Column2 and Column3, in that order from left to right.
  for (int i = 0; i < count; ++i) {
    // The first ColumnN no column of the table has, as the writers name a new column.
    for (int n = 1;; ++n) {
      const std::string name = "Column" + std::to_string(n);
      const std::string upper = upperName(name);
      if (std::none_of(columns.begin(), columns.end(), [&](const TableColumn& c) { return c.upper == upper; })) {
        columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(place + static_cast<std::size_t>(i)), TableColumn{name, upper});
        break;
      }
    }
  }
}

// Like its three siblings, it ignores a count of zero or less. The sign passed to restructure() is
// set here alone, so a negative count can't turn an insert into a delete.
void CalcWorkbook::insertRows(int sheet, int row, int count) {
  if (count > 0) restructure(sheet, true, row, count);
}
void CalcWorkbook::deleteRows(int sheet, int row, int count) {
  if (count > 0) restructure(sheet, true, row, -count);
}
void CalcWorkbook::insertColumns(int sheet, int column, int count) {
  if (count > 0) restructure(sheet, false, column, count);
}
void CalcWorkbook::deleteColumns(int sheet, int column, int count) {
  if (count > 0) restructure(sheet, false, column, -count);
}

// Sets the state of the rows from first to last: those in the given runs are hidden, the others
// shown. Rows outside the range keep their state.
void CalcWorkbook::setRowsHidden(int sheet, int first, int last, const std::vector<std::pair<int, int>>& hidden) {
  if (sheet < 0 || sheet >= static_cast<int>(store_.sheets.size())) throw EngineError("calculation: no such sheet");
  if (first < 0 || last >= kMaxRows || first > last) throw EngineError("calculation: no such rows");
  std::vector<bool>& rows = store_.sheets[static_cast<std::size_t>(sheet)].hiddenRows;
  // Only rows whose state changes matter: a filter applied again hides the same rows.
  int changedFirst = kMaxRows;
  // The bounds start crossed, so if no row changes the calculator is handed an empty range.
  int changedLast = -1;
  auto put = [&](int row, bool on) {
    const auto at = static_cast<std::size_t>(row);
    const bool was = at < rows.size() && rows[at];
    if (was == on) return;
    // Reached for a row past the end only when it is to be hidden, since such a row already counts
    // as shown. Showing rows therefore never lengthens the list.
    if (at >= rows.size()) rows.resize(at + 1, false);
    rows[at] = on;
    changedFirst = std::min(changedFirst, row);
    changedLast = std::max(changedLast, row);
  };
  // The wanted state is worked out first, so overlapping runs do no harm and a row that stays
  // hidden isn't counted as changed. For rows 3 to 9 with runs 4-5 and 9-9, entries 1, 2 and 6 are
  // set. Parts of a run outside the range are cut off.
  std::vector<bool> wanted(static_cast<std::size_t>(last - first + 1), false);
  for (const auto& [a, b] : hidden) {
    for (int row = std::max(a, first); row <= std::min(b, last); ++row) wanted[static_cast<std::size_t>(row - first)] = true;
  }
  for (int row = first; row <= last; ++row) put(row, wanted[static_cast<std::size_t>(row - first)]);
  calculator_->rowsVisibilityChanged(sheet, changedFirst, changedLast);
}

// sheetFilter tells whether the first entry of filterRows is the sheet's own filter, so that entry
// is removed or inserted at the front together with the flag. Other entries keep their order.
void CalcWorkbook::setSheetFilter(int sheet, std::optional<std::pair<int, int>> rows) {
  if (sheet < 0 || sheet >= static_cast<int>(store_.sheets.size())) throw EngineError("calculation: no such sheet");
  SheetCells& cells = store_.sheets[static_cast<std::size_t>(sheet)];
  std::optional<std::pair<int, int>> before;
  if (cells.sheetFilter) {
    before = cells.filterRows.front();
    cells.filterRows.erase(cells.filterRows.begin());
  }
  // A missing range or one whose first row lies past its last means no filter.
  cells.sheetFilter = rows && rows->first <= rows->second;
  if (cells.sheetFilter) cells.filterRows.insert(cells.filterRows.begin(), *rows);
  if (before == (cells.sheetFilter ? rows : std::nullopt)) return;
  // Hidden rows in either range change between filtered and hidden by hand.
  if (before) calculator_->rowsVisibilityChanged(sheet, before->first, before->second);
  // The old range is reported as well as the new one, because rows that only the old filter
  // covered change their standing too.
  if (cells.sheetFilter) calculator_->rowsVisibilityChanged(sheet, rows->first, rows->second);
}

// Changes texts only, so the compiled formulas are out of date until the caller runs
// recompileAll(). The rename points to the old table record, which must still be in place.
void CalcWorkbook::rewriteTableReferences(const TableRename& rename) {
  // Every cell of a shared formula reads the same table; the text is the origin's.
  for (SharedFormula& formula : store_.formulas) formula.text = renameTableInFormula(formula.text, formula.origin, rename);
  for (DefinedName& defined : store_.names) {
    defined.text = renameTableInFormula("=" + defined.text, CellPosition{defined.scope < 0 ? 0 : defined.scope, 0, 0}, rename).substr(1);
  }
}

// Adds a table when was is empty, otherwise replaces the one of that name. The checks come before
// the first change to the store, so a refused table leaves the workbook as it was.
void CalcWorkbook::setTable(std::string_view was, const TableRecord& given) {
  if (given.sheet < 0 || given.sheet >= static_cast<int>(store_.sheets.size())) throw EngineError("calculation: no such sheet");
  if (given.name.empty()) throw EngineError("calculation: a table needs a name");
  if (given.row1 < 0 || given.column1 < 0 || given.row2 >= kMaxRows || given.column2 >= kMaxColumns || given.row1 > given.row2 ||
      given.column1 > given.column2) {
    throw EngineError("calculation: table " + given.name + " has no such cells");
  }
  // There has to be one name per column: A1:C9 spans columns 0 to 2 and needs three.
  if (static_cast<int>(given.columns.size()) != given.column2 - given.column1 + 1) {
    throw EngineError("calculation: table " + given.name + " names " + std::to_string(given.columns.size()) + " columns for " +
                      std::to_string(given.column2 - given.column1 + 1));
  }
  if (given.headerRows < 0 || given.totalsRows < 0 || given.headerRows + given.totalsRows > given.row2 - given.row1 + 1) {
    throw EngineError("calculation: table " + given.name + " has more header and total rows than rows");
  }
  TableRecord table = given;
  // The uppercase forms are derived here, replacing whatever the caller put in them, because the
  // comparisons below rely on them.
  table.upper = upperName(table.name);
  table.upperAltName = table.upper;
  for (TableColumn& column : table.columns) column.upper = upperName(column.name);
  const std::optional<std::size_t> before = was.empty() ? std::nullopt : findTable(store_, was, CellPosition{});
  if (!was.empty() && !before) throw EngineError("calculation: no table " + std::string(was));
  // For a new table this is one past the last index, so the loop skips no table in its search for
  // a taken name. For a changed table it skips the table's own record, which may keep its name.
  const std::size_t replaced = before.value_or(store_.tables.size());
  for (std::size_t i = 0; i < store_.tables.size(); ++i) {
    if (i == replaced) continue;
    if (store_.tables[i].upper == table.upper || store_.tables[i].upperAltName == table.upper) {
      throw EngineError("calculation: a table named " + table.name + " exists");
    }
  }
  if (before) {
    // The columns renamed are those at the same place under another name.
    const TableRecord& old = store_.tables[*before];
    // The rename holds a pointer to the old record, so the texts are rewritten before that record
    // is overwritten.
    TableRename rename{&old, table.name, {}};
    for (std::size_t i = 0; i < old.columns.size() && i < table.columns.size(); ++i) {
      // Going from Item, Q1, Q2 to Item, Jan, Q2 records the pair Q1 and Jan. Columns beyond the
      // shorter list have no partner and are not treated as renamed.
      if (old.columns[i].upper != table.columns[i].upper) rename.columns.emplace_back(old.columns[i].name, table.columns[i].name);
    }
    // Uppercase forms are compared, so a change of letter case alone leaves the formula texts as
    // they are.
    if (old.upper != table.upper || !rename.columns.empty()) rewriteTableReferences(rename);
    store_.tables[*before] = std::move(table);
  } else {
    store_.tables.push_back(std::move(table));
  }
  // Formulas that named the table before it existed read it now; readers of its old cells let go.
  recompileAll();
}

void CalcWorkbook::removeTable(std::string_view name) {
  const std::optional<std::size_t> found = findTable(store_, name, CellPosition{});
  if (!found) throw EngineError("calculation: no table " + std::string(name));
  // The formulas keep their text, as the grid does: they show #REF! until a table of that name is back
  // (the removal undone).
  store_.tables.erase(store_.tables.begin() + static_cast<std::ptrdiff_t>(*found));
  recompileAll();
}

// The sheet goes at the end, so the sheet indices held by cells, tables, names and format keys
// stay valid.
void CalcWorkbook::addSheet(std::string_view id, std::string_view name) {
  if (sheetIndex(name)) throw EngineError("calculation: a sheet named " + std::string(name) + " exists");
  SheetCells cells;
  cells.id = std::string(id);
  cells.name = std::string(name);
  store_.sheets.push_back(std::move(cells));
  // Formulas that named the sheet before it existed read it now.
  recompileAll();
}

void CalcWorkbook::renameSheet(int sheet, std::string_view name) {
  if (sheet < 0 || sheet >= static_cast<int>(store_.sheets.size())) throw EngineError("calculation: no such sheet");
  const std::optional<int> taken = sheetIndex(name);
  // Finding the sheet itself under the new name is no conflict.
  if (taken && *taken != sheet) throw EngineError("calculation: a sheet named " + std::string(name) + " exists");
  // A copy, as the texts are rewritten from the old name before the sheet's own name is replaced.
  const std::string old = store_.sheets[static_cast<std::size_t>(sheet)].name;
  // Formulas keep reading the same sheet: their text follows the new name.
  for (SharedFormula& formula : store_.formulas) formula.text = renameSheetInFormula(formula.text, old, name);
  for (DefinedName& defined : store_.names) defined.text = renameSheetInFormula("=" + defined.text, old, name).substr(1);
  store_.sheets[static_cast<std::size_t>(sheet)].name = std::string(name);
  recompileAll();
}

// Removes a sheet and lowers the stored indices of the sheets after it. The texts are changed
// while the sheets are still in place, and compiling waits until the indices agree again.
void CalcWorkbook::removeSheet(int sheet) {
  if (sheet < 0 || sheet >= static_cast<int>(store_.sheets.size())) throw EngineError("calculation: no such sheet");
  if (store_.sheets.size() == 1) throw EngineError("calculation: a workbook keeps one sheet at least");
  const std::string name = store_.sheets[static_cast<std::size_t>(sheet)].name;
  // The sheet's name is replaced in the texts themselves, so a sheet added later under the same
  // name isn't picked up by them.
  for (SharedFormula& formula : store_.formulas) formula.text = renameSheetInFormula(formula.text, name, "#REF");
  for (DefinedName& defined : store_.names) defined.text = renameSheetInFormula("=" + defined.text, name, "#REF").substr(1);
  // Formula cells of the sheet go; every later sheet's index drops by one.
  for (FormulaCell& cell : store_.cells) {
    if (cell.removed) continue;
    // Marked rather than erased, so that the links in the remaining sheets' slots keep pointing to
    // the right entries.
    if (cell.sheet == sheet) cell.removed = true;
    else if (cell.sheet > sheet) --cell.sheet;
  }
  for (SharedFormula& formula : store_.formulas) {
    if (formula.origin.sheet > sheet) --formula.origin.sheet;
  }
  store_.sheets.erase(store_.sheets.begin() + sheet);
  std::vector<TableRecord> tables;
  for (TableRecord& table : store_.tables) {
    if (table.sheet == sheet) continue;
    if (table.sheet > sheet) --table.sheet;
    tables.push_back(std::move(table));
  }
  store_.tables = std::move(tables);
  std::vector<DefinedName> kept;
  for (DefinedName& defined : store_.names) {
    // Names that belong to the removed sheet go with it. Workbook names have a negative scope and
    // pass both tests unchanged.
    if (defined.scope == sheet) continue;
    if (defined.scope > sheet) --defined.scope;
    kept.push_back(std::move(defined));
  }
  store_.names = std::move(kept);
  // The format keys hold the sheet index.
  for (std::size_t s = static_cast<std::size_t>(sheet); s < store_.sheets.size(); ++s) {
    // Sheets before the removed one keep their index and their keys. From its place on, the keys
    // are rebuilt: after sheet 1 is removed, the former sheet 2 is sheet 1 and its keys must say
    // so.
    std::unordered_map<std::uint64_t, std::uint32_t> formats;
    for (const auto& [key, format] : store_.sheets[s].formats) formats[cellKey(static_cast<int>(s), static_cast<int>((key >> 14) & ((1u << 20) - 1)), static_cast<int>(key & ((1u << 14) - 1)))] = format;
    store_.sheets[s].formats = std::move(formats);
  }
  recompileAll();
}

// A name is identified by its uppercase form together with its scope, so the same name can stand
// once for the workbook and once for a sheet. An existing one gets the new text and keeps its
// spelling.
void CalcWorkbook::setName(std::string_view name, int scope, std::string_view text) {
  const std::string upper = upperName(name);
  DefinedName* found = nullptr;
  for (DefinedName& defined : store_.names) {
    if (defined.upper == upper && defined.scope == scope) found = &defined;
  }
  if (!found) {
    store_.names.push_back(DefinedName{});
    // The pointer is taken after the append, which may have moved the list.
    found = &store_.names.back();
    found->name = std::string(name);
    found->upper = upper;
    found->scope = scope;
  }
  // The leading equals sign is dropped, because the other methods put one in front of the stored
  // text and cut off the first character afterwards.
  found->text = std::string(!text.empty() && text.front() == '=' ? text.substr(1) : text);
  recompileAll();
}

// A name that isn't found is no error; the list just stays as it was.
void CalcWorkbook::removeName(std::string_view name, int scope) {
  const std::string upper = upperName(name);
  std::vector<DefinedName> kept;
  for (DefinedName& defined : store_.names) {
    if (!(defined.upper == upper && defined.scope == scope)) kept.push_back(std::move(defined));
  }
  store_.names = std::move(kept);
  recompileAll();
}

// Brings the compiled side back in line with the texts, and is called once an edit has left texts
// and indices in their final state. Values are not computed here: cells are marked Dirty for the
// next recalculate().
void CalcWorkbook::recompileAll() {
  // Sheets and names change what a text means: compile again, rebuild the index, compute it all.
  const StoreSheetNames names(store_);
  // Texts may have been rewritten since they were indexed, so the old shapes are forgotten while
  // the formulas stay. Formulas entered later are indexed afresh.
  byShape_.clear();
  for (DefinedName& defined : store_.names) {
    defined.formula = compileFormula(defined.text, CellPosition{defined.scope < 0 ? 0 : defined.scope, 0, 0}, names).formula;
  }
  for (SharedFormula& formula : store_.formulas) {
    formula.formula = compileFormula(formula.text, formula.origin, names).formula;
    // A text that doesn't compile leaves an empty formula, and the test in front keeps it from
    // being dereferenced; its traits are then false.
    formula.isVolatile = formula.formula && precedentsOf(*formula.formula, formula.origin).isVolatile;
    formula.isSubtotal = formula.formula && isSubtotalCall(*formula.formula);
    formula.readsOtherWorkbooks = formula.formula && readsOtherWorkbooks(*formula.formula);
  }
  // Slots of removed cells lose their formula link.
  for (std::size_t s = 0; s < store_.sheets.size(); ++s) {
    for (ColumnSlots& column : store_.sheets[s].columns) {
      column.forEach([&](int, CellSlot& slot) {
        // The sheet comparison also catches links to a cell that now belongs to another sheet than
        // the slot's.
        if (slot.formula && (store_.cells[slot.formula - 1].removed || store_.cells[slot.formula - 1].sheet != static_cast<int>(s))) slot.formula = 0;
      });
    }
  }
  for (FormulaCell& cell : store_.cells) {
    if (!cell.removed) cell.state = FormulaState::Dirty;
  }
  // The new calculator is built last, over formulas, links and states that are already up to date.
  calculator_ = std::make_unique<Calculator>(store_);
  calculator_->rebuild();
}

}  // namespace tovals::calc::workbook
