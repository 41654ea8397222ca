#pragma once
// The calculation's own copy of a workbook's cells: one small slot per cell, column by column, with
// text in a pool and formulas shared between every cell that holds the same formula moved.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "calc/formula/formula.h"
#include "calc/value.h"

namespace tovals::calc::workbook {

// Slot flags.
enum SlotFlags : std::uint8_t {
  kSpilled = 1u << 0,      // a value spilled from a dynamic array's anchor
  kArrayMember = 1u << 1,  // a cell of a legacy array formula's range other than its top-left
};

// One cell: a value and, for a formula cell, the 1-based index of its FormulaCell.
struct CellSlot {
  union {
    double number;       // Number; Boolean as 0 or 1
    std::uint32_t text;  // Text: index into the text pool; Error: the ErrorCode
  };
  std::uint32_t formula = 0;
  ValueKind kind = ValueKind::Blank;
  std::uint8_t flags = 0;
  CellSlot() : number(0) {}
};

// One column's slots, in blocks made as cells arrive: a cell far down the sheet costs one block, not
// every slot above it.
class ColumnSlots {
 public:
  static constexpr int kBlockRows = 256;

  const CellSlot* find(int row) const {
    const std::size_t block = static_cast<std::size_t>(row) / kBlockRows;
    if (row < 0 || block >= blocks_.size() || !blocks_[block]) return nullptr;
    return &(*blocks_[block])[static_cast<std::size_t>(row) % kBlockRows];
  }
  CellSlot* find(int row) { return const_cast<CellSlot*>(static_cast<const ColumnSlots&>(*this).find(row)); }
  CellSlot& make(int row);
  // One past the highest row a slot was made for.
  int size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Every slot of the blocks made, top to bottom: visit(row, slot).
  template <typename Visit>
  void forEach(Visit&& visit) {
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      if (!blocks_[b]) continue;
      for (int i = 0; i < kBlockRows; ++i) visit(static_cast<int>(b) * kBlockRows + i, (*blocks_[b])[static_cast<std::size_t>(i)]);
    }
  }
  template <typename Visit>
  void forEach(Visit&& visit) const {
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      if (!blocks_[b]) continue;
      for (int i = 0; i < kBlockRows; ++i) visit(static_cast<int>(b) * kBlockRows + i, (*blocks_[b])[static_cast<std::size_t>(i)]);
    }
  }
  // Rows inserted (count > 0) or deleted (count < 0) at `at`; slots pushed past `limit` rows are dropped.
  void shiftRows(int at, int count, int limit);

 private:
  std::vector<std::unique_ptr<std::array<CellSlot, kBlockRows>>> blocks_;
  int size_ = 0;
};

// Texts of cell values. Each entry belongs to one slot, which rewrites it in place when its text changes,
// so recalculating text formulas again and again does not grow the pool.
class TextPool {
 public:
  std::uint32_t add(std::string_view text);
  void replace(std::uint32_t index, std::string_view text) { texts_[index].assign(text); }
  std::string_view at(std::uint32_t index) const { return texts_[index]; }

 private:
  std::vector<std::string> texts_;
};

// One sheet's cells, by column then row.
struct SheetCells {
  std::string id;
  std::string name;
  std::vector<ColumnSlots> columns;
  std::vector<bool> hiddenRows;
  std::vector<std::pair<int, int>> filterRows;  // rows a filter covers (its header row left out), inclusive
  bool sheetFilter = false;                     // filterRows.front() is the sheet's own filter (the rest tables')
  std::unordered_map<std::uint64_t, std::uint32_t> formats;  // cell key -> index into Store::formatCodes
  int lastRow = -1;  // highest row holding a non-blank slot (or a formula)
};

// A compiled formula and where it was written: every cell that shares it evaluates it at its own
// position, relative references moving with the cell.
struct SharedFormula {
  std::shared_ptr<const Formula> formula;  // null when the text did not parse
  std::string text;                        // with "=", as written at origin
  CellPosition origin;
  bool isVolatile = false;
  bool isSubtotal = false;
  bool readsOtherWorkbooks = false;  // names another workbook's cells, which only the cached value knows
};

enum class FormulaState : std::uint8_t { Clean, Dirty, Computing, Waiting };

enum FormulaFlags : std::uint8_t {
  kVolatileFormula = 1u << 0,
  kLegacyArray = 1u << 1,  // entered over arrayRows x arrayColumns cells from its own cell
  kCircular = 1u << 2,     // found in a circular reference in this calculation
  kSpillBlocked = 1u << 3, // its array result could not spill: it shows #SPILL!
  kEdited = 1u << 4,       // typed, not read from a file: no value cached by a writer to fall back on
  kDynamicArray = 1u << 5, // entered as a dynamic array: a range it gives spills instead of being intersected
};

// A cell holding a formula.
struct FormulaCell {
  int sheet = 0;
  int row = 0;
  int column = 0;
  std::uint32_t shared = 0;  // index into Store::formulas
  FormulaState state = FormulaState::Clean;
  std::uint8_t flags = 0;
  // Legacy array formulas: the range entered over. Spilling formulas: the area spilled now (1 x 1 when
  // the result is a single value), or wanted when blocked.
  int arrayRows = 1;
  int arrayColumns = 1;
  bool removed = false;  // the cell no longer holds this formula (its index is not reused)
};

struct DefinedName {
  std::string name;        // as written
  std::string upper;       // for lookup
  int scope = -1;          // sheet index for a sheet-scoped name, -1 for the workbook
  std::string text;        // without "="
  std::shared_ptr<const Formula> formula;  // compiled at A1 of its sheet (the first sheet for a workbook name)
};

struct TableColumn {
  std::string name;
  std::string upper;
};

struct TableRecord {
  std::string name;
  std::string upper;         // of the display name
  std::string upperAltName;  // of `name` when it differs
  int sheet = 0;
  int row1 = 0, column1 = 0, row2 = 0, column2 = 0;  // ref, header and totals rows included
  int headerRows = 1;
  int totalsRows = 0;
  std::vector<TableColumn> columns;
};

struct IterationSettings {
  bool enabled = false;
  int count = 100;
  double delta = 0.001;
};

// Everything the calculation knows of a workbook.
struct Store {
  std::vector<SheetCells> sheets;
  TextPool texts;
  std::vector<SharedFormula> formulas;
  std::vector<FormulaCell> cells;  // formula cells; CellSlot::formula is an index + 1
  std::vector<DefinedName> names;
  std::vector<TableRecord> tables;
  std::vector<std::string> formatCodes;
  bool date1904 = false;
  IterationSettings iteration;
  // The worksheet functions formulas call; empty for the function table (tests bring their own).
  std::span<const FunctionEntry> functions;
};

inline std::uint64_t cellKey(int sheet, int row, int column) {
  return (static_cast<std::uint64_t>(sheet) << 34) | (static_cast<std::uint64_t>(row) << 14) |
         static_cast<std::uint64_t>(column);
}

// The slot of a cell, nullptr when the store has none there.
const CellSlot* slotAt(const Store& store, int sheet, int row, int column);
// The slot of a cell, made when missing (the column grows to the row).
CellSlot& slotFor(Store& store, int sheet, int row, int column);

Value slotValue(const Store& store, const CellSlot& slot);
void setSlotValue(Store& store, CellSlot& slot, const Value& value);
bool sameSlotValue(const Store& store, const CellSlot& slot, const Value& value);

// Used rows and columns of a sheet.
UsedExtent usedExtentOf(const Store& store, int sheet);

// Sheet lookup in any letter case; what compiling needs.
class StoreSheetNames : public SheetNames {
 public:
  explicit StoreSheetNames(const Store& store) : store_(store) {}
  std::optional<int> sheetIndex(std::string_view name) const override;
  int sheetCount() const override { return static_cast<int>(store_.sheets.size()); }
  const FunctionEntry* function(std::string_view upperName) const override;

 private:
  const Store& store_;
};

// Names, sheets and tables are matched in any letter case (UTF-8 aware).
std::string upperName(std::string_view text);

}  // namespace tovals::calc::workbook
