/*
 * Keeps the workbook's formulas current. An index maps cells, names and table ranges to the
 * formulas that read them; a change is noted as an area, and propagate() turns areas into stale
 * formulas in a queue. recalculate() sorts that queue and computes it in rounds, since a spill
 * that lands on new cells can make more formulas stale. A formula that reads a stale cell has that
 * cell computed first, through cell() and ensureComputed(), which is also where circular
 * references come to light. The index has to be built by rebuild() before changes are reported. It
 * must then match the store: reads are removed with the same formula, names and tables they were
 * added with.
 */
#include "calc/workbook/calculator.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <exception>

#include "calc/coerce.h"
#include "calc/date_serial.h"
#include "calc/formula/references.h"
#include "calc/workbook/table_areas.h"
#include "xlsx/read/shared_formulas.h"

namespace tovals::calc::workbook {
namespace {

// Bounds are zero-based and inclusive at both ends, so first and last are the same here.
Area cellArea(int sheet, int row, int column) { return Area{sheet, sheet, row, column, row, column}; }

// Gives a name for warnings, such as Sheet1!AB3 for row 2, column 27. The letters count from 1 and
// have no zero digit, hence the n - 1: 28 gives B, then 27 / 26 = 1 gives A in front of it.
std::string cellName(const Store& store, int sheet, int row, int column) {
  std::string out = store.sheets[static_cast<std::size_t>(sheet)].name + "!";
  std::string letters;
  for (long long n = column + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return out + letters + std::to_string(row + 1);
}

// What a formula's result puts into its cells: one value, or an array to fill or spill.
struct Output {
  // Says which of the two below holds the result: `array` when set, `value` otherwise.
  bool isArray = false;
  Value value;
  Array array;
};

// Thrown inside evaluate() to leave its try block once the error value is set; the handler is
// empty because nothing is left to do.
struct LambdaResult {};

Value shownValue(Value v) {
  // A formula that reads an empty cell shows 0.
  if (v.isBlank()) return Value::fromNumber(0);
  return v;
}

// Sums over areas and sheets, so a cell that two areas share counts twice: 10 rows by 2 columns on
// 3 sheets make 60. The 64-bit type keeps whole-column ranges from overflowing.
long long referenceCells(const Reference& reference) {
  long long cells = 0;
  for (const Area& area : reference.areas) {
    cells += static_cast<long long>(area.rows()) * area.columns() * (area.sheetLast - area.sheetFirst + 1);
  }
  return cells;
}

}  // namespace

// Holds the store by reference, so the store must outlive the calculator. Nothing is indexed yet;
// that takes a rebuild().
Calculator::Calculator(Store& store) : store_(store), random_(std::random_device{}()) {}

// ---- the index

Precedents Calculator::readsOf(std::uint32_t index) {
  // The reads are worked out from the shared formula as seen from this cell, so two cells with one
  // shared formula get different areas. A formula that did not parse reads nothing.
  const FormulaCell& cell = store_.cells[index];
  const SharedFormula& shared = store_.formulas[cell.shared];
  if (!shared.formula) return {};
  return precedentsOf(*shared.formula, CellPosition{cell.sheet, cell.row, cell.column});
}

// Adds or removes everything one reader depends on. The reads are not stored but worked out again
// each time, so a removal undoes the addition exactly only while the formula, the cell's position
// and the tables it names are as they were when it was added. Change those after the removal, not
// before.
void Calculator::forReads(Reader reader, bool add) {
  Precedents reads;
  CellPosition at;
  if (reader & kNameReader) {
    const DefinedName& name = store_.names[reader & ~kNameReader];
    if (!name.formula) return;
    // A name has no cell of its own: its reads are taken from the first cell of its sheet, or of
    // the first sheet when its scope is the whole workbook.
    at = CellPosition{name.scope < 0 ? 0 : name.scope, 0, 0};
    reads = precedentsOf(*name.formula, at);
  } else {
    const FormulaCell& cell = store_.cells[reader];
    at = CellPosition{cell.sheet, cell.row, cell.column};
    reads = readsOf(reader);
    if (reads.isVolatile) {
      if (add) volatiles_.insert(reader);
      else volatiles_.erase(reader);
    }
  }
  for (const Area& area : reads.areas) {
    if (add) index_.addArea(reader, area);
    else index_.removeArea(reader, area);
  }
  for (const std::string& name : reads.names) {
    if (add) index_.addName(reader, name);
    else index_.removeName(reader, name);
  }
  for (const TableReference& table : reads.tables) {
    // The table's whole range: a resized table or any of its cells makes the reader stale.
    if (const std::optional<std::size_t> found = findTable(store_, table.table, at)) {
      const TableRecord& record = store_.tables[*found];
      const Area area{record.sheet, record.sheet, record.row1, record.column1, record.row2, record.column2};
      if (add) index_.addArea(reader, area);
      else index_.removeArea(reader, area);
      // Also listed under the table's node name, so the reader can be found through the table
      // itself and not through its cells alone.
      if (add) index_.addName(reader, tableNodeName(record));
      else index_.removeName(reader, tableNodeName(record));
    }
  }
}

// Indexes the formula's reads and, for a legacy array, claims the cells of its fixed range. Each
// of those but the anchor gets the kArrayMember flag and an entry in owners_; cell() needs both to
// find the formula that fills it.
void Calculator::registerFormula(std::uint32_t index) {
  forReads(index, true);
  FormulaCell& cell = store_.cells[index];
  // Widened before multiplying, as rows times columns can pass the range of int.
  if ((cell.flags & kLegacyArray) && static_cast<long long>(cell.arrayRows) * cell.arrayColumns > kMaxArrayCells) {
    // Refused rather than filled: the formula is computed in its own cell alone.
    warnings_.push_back("array formula at " + cellName(store_, cell.sheet, cell.row, cell.column) + " covers more than " +
                        std::to_string(kMaxArrayCells) + " cells; computed in its own cell only");
    cell.flags &= static_cast<std::uint8_t>(~kLegacyArray);
    cell.arrayRows = cell.arrayColumns = 1;
  }
  if (cell.flags & kLegacyArray) {
    for (int r = 0; r < cell.arrayRows; ++r) {
      for (int c = 0; c < cell.arrayColumns; ++c) {
        if (r == 0 && c == 0) continue;
        const int row = cell.row + r;
        const int column = cell.column + c;
        // Cells past the sheet's edge are left out while the stored range keeps its size, so other
        // code that walks the range has to check or clamp to the edge too.
        if (row >= kMaxRows || column >= kMaxColumns) continue;
        CellSlot& slot = slotFor(store_, cell.sheet, row, column);
        slot.flags |= kArrayMember;
        owners_[cellKey(cell.sheet, row, column)] = index;
      }
    }
  }
}

// A spill the workbook shows when the index is built again (a name, a sheet or a table changed) stays
// its anchor's: the anchor computed again spills over it instead of finding it taken.
void Calculator::ownSpill(std::uint32_t index) {
  const FormulaCell& cell = store_.cells[index];
  // A blocked anchor keeps the size it wants, not one it fills, so it has no cells to claim; a
  // legacy array's cells were claimed by registerFormula().
  if (cell.flags & (kLegacyArray | kSpillBlocked)) return;
  for (int r = 0; r < cell.arrayRows; ++r) {
    for (int c = 0; c < cell.arrayColumns; ++c) {
      if (r == 0 && c == 0) continue;
      const CellSlot* slot = slotAt(store_, cell.sheet, cell.row + r, cell.column + c);
      if (slot && (slot->flags & kSpilled)) owners_[cellKey(cell.sheet, cell.row + r, cell.column + c)] = index;
    }
  }
}

// Takes the formula out of every structure that holds its index. The cells it filled become blank
// and are noted in changedAreas_, but their readers go stale only at the next propagate(), which
// is left to the caller. It must run while the cell still holds the old formula and range.
void Calculator::unregisterFormula(std::uint32_t index) {
  forReads(index, false);
  clearSpill(index);
  FormulaCell& cell = store_.cells[index];
  if (cell.flags & kLegacyArray) {
    for (int r = 0; r < cell.arrayRows; ++r) {
      for (int c = 0; c < cell.arrayColumns; ++c) {
        if (r == 0 && c == 0) continue;
        const std::uint64_t key = cellKey(cell.sheet, cell.row + r, cell.column + c);
        const auto owner = owners_.find(key);
        // A cell that was typed over has lost its owner entry, or has another owner; its content
        // is not this formula's to erase.
        if (owner == owners_.end() || owner->second != index) continue;
        owners_.erase(owner);
        if (CellSlot* slot = const_cast<CellSlot*>(slotAt(store_, cell.sheet, cell.row + r, cell.column + c))) {
          slot->flags &= static_cast<std::uint8_t>(~kArrayMember);
          setSlotValue(store_, *slot, Value::blank());
        }
        changedAreas_.push_back(cellArea(cell.sheet, cell.row + r, cell.column + c));
      }
    }
  }
  volatiles_.erase(index);
  unblock(index);
  circular_.erase(index);
}

// Builds the index again from the store, dropping what was there. Names come first, because
// findCircularNames() looks them up through namesByUpper_, which must be complete by then. The
// queue is refilled from the Dirty state of the cells themselves, so stale formulas survive a
// rebuild.
void Calculator::rebuild() {
  index_.clear();
  volatiles_.clear();
  owners_.clear();
  blocked_.clear();
  namesByUpper_.clear();
  for (std::size_t i = 0; i < store_.names.size(); ++i) {
    namesByUpper_[store_.names[i].upper].push_back(static_cast<std::uint32_t>(i));
    forReads(kNameReader | static_cast<Reader>(i), true);
  }
  findCircularNames();
  queue_.clear();
  for (std::size_t i = 0; i < store_.cells.size(); ++i) {
    FormulaCell& cell = store_.cells[i];
    if (cell.removed) continue;
    registerFormula(static_cast<std::uint32_t>(i));
    ownSpill(static_cast<std::uint32_t>(i));
    if (cell.state == FormulaState::Dirty) queue_.push_back(static_cast<std::uint32_t>(i));
  }
  // A formula computed at load may feed others that kept a cached value.
  for (std::uint32_t i : queue_) {
    const FormulaCell& cell = store_.cells[i];
    // These cells are Dirty already, and dirty() returns early for such cells without noting their
    // area. So the areas are added by hand for propagate() to reach the readers.
    changedAreas_.push_back(cellArea(cell.sheet, cell.row, cell.column));
  }
  propagate();
}

// Finds names that depend on themselves, so that definedName() can refuse them before evaluation
// would follow the circle. With A reading B, B reading C and C reading B, each waits for one name
// and none reaches zero, so all three are marked, A too although it only leads into the circle.
void Calculator::findCircularNames() {
  // Names whose every name they read is settled are settled, until none is left to settle: the rest
  // read themselves, or a name that does.
  const std::size_t count = store_.names.size();
  std::vector<std::vector<std::uint32_t>> reads(count);
  std::vector<std::vector<std::uint32_t>> readBy(count);
  std::vector<std::size_t> unsettled(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const DefinedName& name = store_.names[i];
    if (!name.formula) continue;
    for (const std::string& used : precedentsOf(*name.formula, CellPosition{name.scope < 0 ? 0 : name.scope, 0, 0}).names) {
      const auto found = namesByUpper_.find(used);
      if (found == namesByUpper_.end()) continue;
      for (std::uint32_t target : found->second) {
        // Each link is entered on both sides. A name read twice is counted twice and later counted
        // down twice, so the count still reaches zero.
        reads[i].push_back(target);
        readBy[target].push_back(static_cast<std::uint32_t>(i));
      }
    }
    unsettled[i] = reads[i].size();
  }
  std::vector<std::uint32_t> settled;
  for (std::size_t i = 0; i < count; ++i) {
    // Names that read no other defined name start the settling, as do those without a formula.
    if (unsettled[i] == 0) settled.push_back(static_cast<std::uint32_t>(i));
  }
  std::vector<bool> done(count, false);
  while (!settled.empty()) {
    const std::uint32_t name = settled.back();
    settled.pop_back();
    done[name] = true;
    for (std::uint32_t reader : readBy[name]) {
      if (--unsettled[reader] == 0) settled.push_back(reader);
    }
  }
  circularNames_.assign(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    if (done[i]) continue;
    circularNames_[i] = true;
    warnings_.push_back("defined name " + store_.names[i].name + " refers to itself through names");
  }
}

// ---- staleness

void Calculator::dirty(std::uint32_t index) {
  FormulaCell& cell = store_.cells[index];
  if (cell.removed || cell.state != FormulaState::Clean) return;
  cell.state = FormulaState::Dirty;
  // The mark is dropped so that a circle since broken is forgotten; markCycle() sets it again if
  // the circle is still there.
  cell.flags &= static_cast<std::uint8_t>(~kCircular);
  queue_.push_back(index);
  // Its readers, and the readers of what it fills or spills, go stale with it.
  const bool spills = !(cell.flags & kSpillBlocked) && (cell.arrayRows > 1 || cell.arrayColumns > 1);
  if (spills) {
    changedAreas_.push_back(Area{cell.sheet, cell.sheet, cell.row, cell.column, std::min(cell.row + cell.arrayRows - 1, kMaxRows - 1),
                                 std::min(cell.column + cell.arrayColumns - 1, kMaxColumns - 1)});
  } else {
    changedAreas_.push_back(cellArea(cell.sheet, cell.row, cell.column));
  }
}

// Follows changes to their readers until nothing new turns up. A name that reads a changed area
// passes the change on to whoever uses the name. It ends because each name is followed once per
// call and dirty() notes an area only for a formula that was Clean.
void Calculator::propagate() {
  std::vector<std::uint32_t> names;
  std::unordered_set<std::uint32_t> namesSeen;
  auto visit = [&](Reader reader) {
    if (reader & kNameReader) {
      if (namesSeen.insert(reader).second) names.push_back(reader & ~kNameReader);
    } else {
      dirty(reader);
    }
  };
  while (!changedAreas_.empty() || !names.empty()) {
    if (!names.empty()) {
      const std::uint32_t name = names.back();
      names.pop_back();
      index_.readersOfName(store_.names[name].upper, visit);
      continue;
    }
    // Copied before the pop, because the visit may add areas to the same vector.
    const Area area = changedAreas_.back();
    changedAreas_.pop_back();
    index_.readersOfArea(area, visit);
  }
}

// A blocked anchor reads the cells it wants to spill into: clearing one of them makes it stale.
void Calculator::block(std::uint32_t index, const Area& wanted) {
  // An anchor has at most one wanted area. The old one must leave the index before the new one
  // goes in, as removal needs the very area that was added.
  unblock(index);
  blocked_.emplace(index, wanted);
  index_.addArea(index, wanted);
}

void Calculator::unblock(std::uint32_t index) {
  const auto found = blocked_.find(index);
  if (found == blocked_.end()) return;
  index_.removeArea(index, found->second);
  blocked_.erase(found);
}

// To be called after a cell's content changed. Its own formula goes stale, and so does the array
// or spill that covers it. The cell's area is noted in either case, since dirty() notes nothing
// for a formula that is stale already.
void Calculator::cellChanged(int sheet, int row, int column) {
  // A slot holds its formula's index plus one, so that 0 can mean no formula.
  if (const CellSlot* slot = slotAt(store_, sheet, row, column); slot && slot->formula) dirty(slot->formula - 1);
  if (const std::optional<std::uint32_t> owner = ownerOf(sheet, row, column)) dirty(*owner);
  changedAreas_.push_back(cellArea(sheet, row, column));
  propagate();
}

// Gives a cell covered by an array or spill its independence, for content of its own. The owner
// goes stale: a spill then finds out whether the cell blocks it, and a legacy array passes over
// the cell because its kArrayMember flag is gone. The value stays in the slot, and readers wait
// for the next propagate().
void Calculator::detach(int sheet, int row, int column) {
  const std::optional<std::uint32_t> owner = ownerOf(sheet, row, column);
  if (!owner) return;
  dirty(*owner);
  owners_.erase(cellKey(sheet, row, column));
  if (const CellSlot* slot = slotAt(store_, sheet, row, column)) {
    const_cast<CellSlot*>(slot)->flags &= static_cast<std::uint8_t>(~(kSpilled | kArrayMember));
  }
}

void Calculator::nameChanged(const std::string& upperName) {
  index_.readersOfName(upperName, [&](Reader reader) {
    if (!(reader & kNameReader)) dirty(reader);
    else nameChanged(store_.names[reader & ~kNameReader].upper);
  });
  propagate();
}

// Marks only formulas whose shared formula has isSubtotal, whether they read the rows directly or
// through names; the values in the rows did not change, so other readers stay as they are. From
// those formulas on it is an ordinary change, which propagate() carries further.
void Calculator::rowsVisibilityChanged(int sheet, int firstRow, int lastRow) {
  if (firstRow > lastRow) return;
  std::vector<std::uint32_t> names;
  std::unordered_set<std::uint32_t> namesSeen;
  auto visit = [&](Reader reader) {
    if (reader & kNameReader) {
      if (namesSeen.insert(reader).second) names.push_back(reader & ~kNameReader);
      return;
    }
    const FormulaCell& cell = store_.cells[reader];
    if (store_.formulas[cell.shared].isSubtotal) dirty(reader);
  };
  index_.readersOfArea(Area{sheet, sheet, firstRow, 0, lastRow, kMaxColumns - 1}, visit);
  while (!names.empty()) {
    const std::uint32_t name = names.back();
    names.pop_back();
    index_.readersOfName(store_.names[name].upper, visit);
  }
  propagate();
}

// Needs no propagate(), since every formula is queued anyway. Those not Clean are skipped because
// they are already waiting to be computed.
void Calculator::markAllDirty() {
  for (std::size_t i = 0; i < store_.cells.size(); ++i) {
    FormulaCell& cell = store_.cells[i];
    if (cell.removed || cell.state != FormulaState::Clean) continue;
    cell.state = FormulaState::Dirty;
    cell.flags &= static_cast<std::uint8_t>(~kCircular);
    queue_.push_back(static_cast<std::uint32_t>(i));
  }
}

std::optional<std::uint32_t> Calculator::ownerOf(int sheet, int row, int column) const {
  if (owners_.empty()) return std::nullopt;
  const auto found = owners_.find(cellKey(sheet, row, column));
  if (found == owners_.end()) return std::nullopt;
  return found->second;
}

// ---- computing

std::vector<CellPosition> Calculator::recalculate() {
  // Makes now() read the clock again, once for the whole recalculation, so all formulas see the
  // same moment.
  now_ = -1;
  circular_.clear();
  for (std::uint32_t v : volatiles_) dirty(v);
  propagate();
  // An allowance for this run alone, on top of what was counted before: with 100 formula cells, 16
  // * (100 + 64) = 2624 evaluations. The added 64 leaves small workbooks some room.
  evaluationLimit_ = evaluations_ + 16 * (store_.cells.size() + 64);
  while (!queue_.empty()) {
    std::vector<std::uint32_t> batch;
    // The batch is taken out of the queue first, so that formulas made stale by this round gather
    // for the next.
    batch.swap(queue_);
    // Top to bottom, left to right: precedents usually stand above and to the left, so most formulas
    // find theirs computed.
    std::sort(batch.begin(), batch.end(), [&](std::uint32_t a, std::uint32_t b) {
      const FormulaCell& x = store_.cells[a];
      const FormulaCell& y = store_.cells[b];
      if (x.sheet != y.sheet) return x.sheet < y.sheet;
      if (x.row != y.row) return x.row < y.row;
      return x.column < y.column;
    });
    constexpr std::size_t kProgressStep = 100000;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      // Many are Clean by now, computed earlier in the batch because another formula read them.
      if (store_.cells[batch[i]].state == FormulaState::Dirty) computeFrom(batch[i]);
      if (progress && (i + 1) % kProgressStep == 0) progress(i + 1, batch.size());
    }
    // Spills that grew or shrank during the round have noted their cells; this queues the readers
    // for another round.
    propagate();
  }
  if (store_.iteration.enabled && !circular_.empty()) iterateCycles();
  std::vector<CellPosition> changed;
  changed.reserve(resultChanges_.size());
  for (std::uint64_t key : resultChanges_) {
    // Takes the cell key apart: the column in the low 14 bits, the row in the next 20, the sheet
    // above them. Sheet 1, row 2, column 3 is (1 << 34) + (2 << 14) + 3. It must stay in step with
    // cellKey().
    changed.push_back(CellPosition{static_cast<int>(key >> 34), static_cast<int>((key >> 14) & ((1u << 20) - 1)),
                                   static_cast<int>(key & ((1u << 14) - 1))});
  }
  resultChanges_.clear();
  resultChangeSet_.clear();
  return changed;
}

// Computes the members of circular references again and again until their values settle. Within a
// pass, a member that meets one still being computed takes the value its cell shows at that
// moment, which is how one pass builds on the last.
void Calculator::iterateCycles() {
  std::vector<std::uint32_t> members(circular_.begin(), circular_.end());
  std::sort(members.begin(), members.end());
  // Starts at 1 because the ordinary recalculation was the first pass: a count of 100 leaves at
  // most 99 here.
  for (int iteration = 1; iteration < store_.iteration.count; ++iteration) {
    std::vector<Value> before;
    before.reserve(members.size());
    for (std::uint32_t index : members) {
      FormulaCell& cell = store_.cells[index];
      const CellSlot* slot = slotAt(store_, cell.sheet, cell.row, cell.column);
      before.push_back(slot ? slotValue(store_, *slot) : Value::blank());
      // Set directly and not through dirty(), which would clear the kCircular mark and queue the
      // member and its readers on every pass.
      if (cell.state == FormulaState::Clean) cell.state = FormulaState::Dirty;
    }
    for (std::uint32_t index : members) {
      if (store_.cells[index].state == FormulaState::Dirty) computeFrom(index);
    }
    double change = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
      const FormulaCell& cell = store_.cells[members[i]];
      const CellSlot* slot = slotAt(store_, cell.sheet, cell.row, cell.column);
      const Value now = slot ? slotValue(store_, *slot) : Value::blank();
      // The largest move among the members decides. With a delta of 0.001, a step from 2.5 to
      // 2.5004 counts as settled, if no other member moved more. A change that is not between two
      // numbers, such as text or an error, counts as more than delta and asks for another pass.
      if (now.isNumber() && before[i].isNumber()) change = std::max(change, std::fabs(now.number - before[i].number));
      else if (!(now == before[i])) change = std::max(change, store_.iteration.delta + 1);
    }
    if (change < store_.iteration.delta) break;
  }
  // What reads the cycle sees its last values.
  for (std::uint32_t index : members) {
    const FormulaCell& cell = store_.cells[index];
    changedAreas_.push_back(cellArea(cell.sheet, cell.row, cell.column));
  }
  std::unordered_set<std::uint32_t> keep(members.begin(), members.end());
  propagate();
  while (!queue_.empty()) {
    std::vector<std::uint32_t> batch;
    batch.swap(queue_);
    for (std::uint32_t index : batch) {
      if (keep.count(index)) {
        // The members read each other, so propagate() queued them as well. They go back to Clean
        // with the values they settled on; computing them would begin one more pass.
        store_.cells[index].state = FormulaState::Clean;
        continue;
      }
      if (store_.cells[index].state == FormulaState::Dirty) computeFrom(index);
    }
    changedAreas_.clear();
  }
}

// Computes one formula and what it needs, with waiting_ as a stack in place of deep recursion.
// When nesting gets too deep, evaluate() unwinds with Postpone: the formula at the top is marked
// Waiting, the cell it could not reach goes above it, and once that is Clean the lower one is
// tried again from its start.
void Calculator::computeFrom(std::uint32_t index) {
  waiting_.clear();
  waiting_.push_back(index);
  while (!waiting_.empty()) {
    const std::uint32_t top = waiting_.back();
    FormulaCell& cell = store_.cells[top];
    if (cell.state == FormulaState::Clean) {
      waiting_.pop_back();
      continue;
    }
    // A Waiting formula whose turn has come is no longer waiting; left so, it would pass for part
    // of a circle.
    cell.state = FormulaState::Dirty;
    try {
      evaluate(top);
      waiting_.pop_back();
    } catch (const Postpone& postpone) {
      store_.cells[top].state = FormulaState::Waiting;
      waiting_.push_back(postpone.cell);
    }
  }
}

// Returns with the cell computed, or leaves it as it is when the cell is part of a circle.
// Computing means it is being evaluated further down the call stack, Waiting that it was postponed
// for something that now reads it; either way it depends on itself.
void Calculator::ensureComputed(std::uint32_t index) {
  const FormulaState state = store_.cells[index].state;
  if (state == FormulaState::Clean) return;
  if (state == FormulaState::Computing || state == FormulaState::Waiting) {
    markCycle(index);
    return;
  }
  // Thrown before the frame is added, so the call stack stays bounded however long a chain of
  // formulas is.
  if (frames_.size() >= static_cast<std::size_t>(kMaxNesting)) throw Postpone{index};
  evaluate(index);
}

void Calculator::markCycle(std::uint32_t index) {
  auto flag = [&](std::uint32_t member) {
    store_.cells[member].flags |= kCircular;
    // One warning stands for all circles of a recalculation, as circular_ is emptied when one
    // starts.
    if (circular_.insert(member).second && circular_.size() == 1) {
      const FormulaCell& cell = store_.cells[member];
      warnings_.push_back("circular reference at " + cellName(store_, cell.sheet, cell.row, cell.column));
    }
  };
  // The cycle: from the formula read again up to the one reading it, through postponed ones too.
  bool inCycle = false;
  for (std::uint32_t waiting : waiting_) {
    inCycle = inCycle || waiting == index;
    if (inCycle) flag(waiting);
  }
  for (const Frame& frame : frames_) {
    inCycle = inCycle || frame.cell == index;
    if (inCycle) flag(frame.cell);
  }
  flag(index);
}

// Computes one formula and stores its result, in one of three ways: a legacy array fills its fixed
// range, an array result spills, and a single value goes into the cell after any old spill is
// cleared. Cells whose value differs are noted for the caller of recalculate(). An
// evaluationLimit_ of 0 means no limit.
void Calculator::evaluate(std::uint32_t index) {
  if (++evaluations_ > evaluationLimit_ && evaluationLimit_ != 0) {
    // Spills that keep re-feeding their own inputs: stop rather than loop.
    FormulaCell& cell = store_.cells[index];
    cell.state = FormulaState::Clean;
    // Equal to the limit plus one only for the first evaluation refused, so the warning comes once
    // per run.
    if (evaluations_ == evaluationLimit_ + 1) warnings_.push_back("calculation stopped: results keep changing each other");
    return;
  }
  FormulaCell& cell = store_.cells[index];
  const SharedFormula& shared = store_.formulas[cell.shared];
  if (!shared.formula) {
    cell.state = FormulaState::Clean;  // text that does not parse keeps the value its writer cached
    // Typed text that does not parse has no such value: it shows an error, not what the cell held before.
    CellSlot& slot = slotFor(store_, cell.sheet, cell.row, cell.column);
    const Value invalid = Value::fromError(ErrorCode::Value);
    if ((cell.flags & kEdited) && !sameSlotValue(store_, slot, invalid)) {
      setSlotValue(store_, slot, invalid);
      noteChanged(cell.sheet, cell.row, cell.column);
    }
    return;
  }
  if (shared.readsOtherWorkbooks) {
    // Another workbook's cells are not here: the value its writer cached is the best there is.
    const CellSlot* slot = slotAt(store_, cell.sheet, cell.row, cell.column);
    if (slot && slot->kind != ValueKind::Blank) {
      cell.state = FormulaState::Clean;
      return;
    }
  }
  cell.state = FormulaState::Computing;
  const int rowsBefore = cell.arrayRows;
  const int columnsBefore = cell.arrayColumns;
  const bool blockedBefore = (cell.flags & kSpillBlocked) != 0;
  const bool legacy = (cell.flags & kLegacyArray) != 0;
  const bool dynamic = !legacy && (cell.flags & kDynamicArray) != 0;
  // The frame tells caller() which cell is asking and arrayContext() whether it takes arrays.
  // Every way out of the evaluation has to pop it again.
  frames_.push_back(Frame{index, CellPosition{cell.sheet, cell.row, cell.column}, legacy || dynamic});
  Output output;
  try {
    const Operand result = evaluateFormula(*shared.formula, *this);
    if (result.kind == Operand::Kind::Lambda) {
      output.value = Value::fromError(ErrorCode::Calc);  // a function value has nothing to show
      throw LambdaResult{};
    }
    // A computed array spills from any formula cell. A range the formula gives spills from a formula
    // entered as a dynamic array; a file's plain formula narrows it to one cell by implicit
    // intersection, as its writer meant (files mark the formulas that spill).
    if (legacy || dynamic || result.isArray()) {
      // Counted before any cell is read, so an oversized reference never becomes an array in
      // memory.
      if (result.isReference() && referenceCells(*result.reference) > kMaxArrayCells) {
        output.value = Value::fromError(legacy ? ErrorCode::Num : ErrorCode::Spill);
      } else {
        Coerced<Array> values = toArray(result, *this);
        if (values.error) {
          output.value = Value::fromError(*values.error);
        } else if (!legacy && values.value.rows * values.value.columns == 1) {
          output.value = shownValue(values.value.cells[0]);
        } else {
          output.isArray = true;
          output.array = std::move(values.value);
        }
      }
    } else {
      output.value = shownValue(singleValue(result, *this));
    }
  } catch (const LambdaResult&) {
  } catch (const Postpone&) {
    frames_.pop_back();
    // Back to Dirty, because a formula left as Computing would look like a circle when it is read
    // again. Nothing was stored, so it can start over.
    store_.cells[index].state = FormulaState::Dirty;
    throw;
  } catch (const std::bad_alloc&) {
    output = Output{};
    output.value = Value::fromError(ErrorCode::Num);
    warnings_.push_back("out of memory computing " + cellName(store_, cell.sheet, cell.row, cell.column));
  }
  frames_.pop_back();
  FormulaCell& done = store_.cells[index];
  // Tested after the evaluation, since it is the evaluation that finds the circle and sets the
  // mark.
  if ((done.flags & kCircular) && !store_.iteration.enabled) {
    // What the files' writers show for a circular reference they do not iterate.
    output = Output{};
    output.value = Value::fromNumber(0);
  }
  if (done.flags & kLegacyArray) {
    if (!output.isArray) {
      // A single result becomes a 1 by 1 array, which storeArray() repeats over the whole range.
      output.array = Array(1, 1);
      output.array.cells[0] = output.value;
    }
    storeArray(done, output.array);
  } else if (output.isArray) {
    spill(index, output.array);
  } else {
    clearSpill(index);
    CellSlot& slot = slotFor(store_, done.sheet, done.row, done.column);
    // A value that stays the same is neither written nor reported. Readers need no notice here:
    // they went stale together with this formula.
    if (!sameSlotValue(store_, slot, output.value)) {
      setSlotValue(store_, slot, output.value);
      noteChanged(done.sheet, done.row, done.column);
    }
  }
  // The page keeps each anchor's spill area: a new one is news even when the anchor's value stays.
  FormulaCell& after = store_.cells[index];
  if (after.arrayRows != rowsBefore || after.arrayColumns != columnsBefore || ((after.flags & kSpillBlocked) != 0) != blockedBefore) {
    noteChanged(after.sheet, after.row, after.column);
  }
  after.state = FormulaState::Clean;
}

// Lists a cell once, at its first change, however often it is written during the run.
void Calculator::noteChanged(int sheet, int row, int column) {
  const std::uint64_t key = cellKey(sheet, row, column);
  if (resultChangeSet_.insert(key).second) resultChanges_.push_back(key);
}

// Fills a legacy array's range, whose size the result does not alter. A result of 1 row by 3
// columns in a range of 2 by 4 puts the row into both rows and #N/A into the fourth column.
void Calculator::storeArray(FormulaCell& cell, const Array& values) {
  // A result smaller than the range repeats a single row or column and gives #N/A past its end.
  for (int r = 0; r < cell.arrayRows; ++r) {
    for (int c = 0; c < cell.arrayColumns; ++c) {
      const int row = cell.row + r;
      const int column = cell.column + c;
      if (row >= kMaxRows || column >= kMaxColumns) continue;
      const int sr = values.rows == 1 ? 0 : r;
      const int sc = values.columns == 1 ? 0 : c;
      const Value value = sr < values.rows && sc < values.columns ? shownValue(values.at(sr, sc)) : Value::fromError(ErrorCode::NA);
      CellSlot& slot = slotFor(store_, cell.sheet, row, column);
      if ((r != 0 || c != 0) && !(slot.flags & kArrayMember)) continue;  // typed over: the cell is its own now
      if (!sameSlotValue(store_, slot, value)) {
        setSlotValue(store_, slot, value);
        noteChanged(cell.sheet, row, column);
      }
    }
  }
}

// Empties the cells a formula spilled into and brings its size back to 1 by 1. A blocked anchor
// filled nothing, so it only gives up the area it was watching. The anchor's own value is left for
// the caller to set.
void Calculator::clearSpill(std::uint32_t index) {
  FormulaCell& cell = store_.cells[index];
  if (cell.flags & kLegacyArray) return;
  if (cell.flags & kSpillBlocked) {
    cell.flags &= static_cast<std::uint8_t>(~kSpillBlocked);
    unblock(index);
    cell.arrayRows = cell.arrayColumns = 1;
    return;
  }
  if (cell.arrayRows == 1 && cell.arrayColumns == 1) return;
  for (int r = 0; r < cell.arrayRows; ++r) {
    for (int c = 0; c < cell.arrayColumns; ++c) {
      if (r == 0 && c == 0) continue;
      const std::uint64_t key = cellKey(cell.sheet, cell.row + r, cell.column + c);
      const auto owner = owners_.find(key);
      // Cells that detach() freed are no longer owned and keep what they hold now.
      if (owner == owners_.end() || owner->second != index) continue;
      owners_.erase(owner);
      CellSlot& slot = slotFor(store_, cell.sheet, cell.row + r, cell.column + c);
      slot.flags &= static_cast<std::uint8_t>(~kSpilled);
      setSlotValue(store_, slot, Value::blank());
      noteChanged(cell.sheet, cell.row + r, cell.column + c);
      changedAreas_.push_back(cellArea(cell.sheet, cell.row + r, cell.column + c));
    }
  }
  cell.arrayRows = cell.arrayColumns = 1;
}

// Places an array result, or shows #SPILL! when it does not fit on the sheet or meets a cell that
// is taken. The whole area is checked before anything is written, so a blocked spill leaves no
// part of itself behind.
void Calculator::spill(std::uint32_t index, const Array& values) {
  FormulaCell& cell = store_.cells[index];
  const long long cells = static_cast<long long>(values.rows) * values.columns;
  const bool fits = cells <= kMaxArrayCells && cell.row + values.rows <= kMaxRows && cell.column + values.columns <= kMaxColumns;
  bool blocked = !fits;
  for (int r = 0; r < values.rows && !blocked; ++r) {
    for (int c = 0; c < values.columns && !blocked; ++c) {
      if (r == 0 && c == 0) continue;
      const CellSlot* slot = slotAt(store_, cell.sheet, cell.row + r, cell.column + c);
      if (!slot) continue;
      if (slot->flags & (kSpilled | kArrayMember)) {
        const std::optional<std::uint32_t> owner = ownerOf(cell.sheet, cell.row + r, cell.column + c);
        // Cells of this formula's own earlier spill may be overwritten; those of another array or
        // spill may not.
        blocked = !owner || *owner != index;
      } else {
        blocked = slot->formula != 0 || slot->kind != ValueKind::Blank;
      }
    }
  }
  // The size really filled so far: a blocked anchor's stored size was never written, so it counts
  // as one cell.
  const int oldRows = (cell.flags & kSpillBlocked) ? 1 : cell.arrayRows;
  const int oldColumns = (cell.flags & kSpillBlocked) ? 1 : cell.arrayColumns;
  CellSlot& anchor = slotFor(store_, cell.sheet, cell.row, cell.column);
  if (blocked) {
    clearSpill(index);
    FormulaCell& again = store_.cells[index];
    again.flags |= kSpillBlocked;
    // The wanted size is kept when it fits the sheet, and block() watches that area for a cell to
    // come free. When it does not fit, no cleared cell could help, so nothing is watched.
    again.arrayRows = fits ? values.rows : 1;
    again.arrayColumns = fits ? values.columns : 1;
    if (fits) {
      block(index, Area{again.sheet, again.sheet, again.row, again.column, again.row + values.rows - 1, again.column + values.columns - 1});
    }
    const Value error = Value::fromError(ErrorCode::Spill);
    if (!sameSlotValue(store_, anchor, error)) {
      setSlotValue(store_, anchor, error);
      noteChanged(cell.sheet, cell.row, cell.column);
    }
    return;
  }
  // Cells of the old spill the new one leaves.
  for (int r = 0; r < oldRows; ++r) {
    for (int c = 0; c < oldColumns; ++c) {
      // Going from 3 by 2 to 2 by 3, only the third row is cleared here; the new third column is
      // written below.
      if ((r == 0 && c == 0) || (r < values.rows && c < values.columns)) continue;
      const std::uint64_t key = cellKey(cell.sheet, cell.row + r, cell.column + c);
      const auto owner = owners_.find(key);
      if (owner == owners_.end() || owner->second != index) continue;
      owners_.erase(owner);
      CellSlot& slot = slotFor(store_, cell.sheet, cell.row + r, cell.column + c);
      slot.flags &= static_cast<std::uint8_t>(~kSpilled);
      setSlotValue(store_, slot, Value::blank());
      noteChanged(cell.sheet, cell.row + r, cell.column + c);
      changedAreas_.push_back(cellArea(cell.sheet, cell.row + r, cell.column + c));
    }
  }
  unblock(index);
  cell.flags &= static_cast<std::uint8_t>(~kSpillBlocked);
  for (int r = 0; r < values.rows; ++r) {
    for (int c = 0; c < values.columns; ++c) {
      const Value value = shownValue(values.at(r, c));
      CellSlot& slot = slotFor(store_, cell.sheet, cell.row + r, cell.column + c);
      if (r != 0 || c != 0) {
        slot.flags |= kSpilled;
        owners_[cellKey(cell.sheet, cell.row + r, cell.column + c)] = index;
      }
      if (!sameSlotValue(store_, slot, value)) {
        setSlotValue(store_, slot, value);
        noteChanged(cell.sheet, cell.row + r, cell.column + c);
        // Readers of cells the old spill did not cover were not made stale with the anchor.
        if (r >= oldRows || c >= oldColumns) changedAreas_.push_back(cellArea(cell.sheet, cell.row + r, cell.column + c));
      }
    }
  }
  FormulaCell& done = store_.cells[index];
  done.arrayRows = values.rows;
  done.arrayColumns = values.columns;
}

// ---- what formulas see

CellPosition Calculator::caller() const {
  if (frames_.empty()) return CellPosition{};
  return frames_.back().position;
}

bool Calculator::arrayContext() const { return !frames_.empty() && frames_.back().array; }

// What a formula gets when it reads a cell: the value is brought up to date first, through the
// cell's own formula or the array that covers it. A blank cell that a stale anchor is about to
// fill reads as blank for now; spill() then notes the cell and its reader is computed again in the
// next round.
Value Calculator::cell(int sheet, int row, int column) {
  const CellSlot* slot = slotAt(store_, sheet, row, column);
  if (!slot) return Value::blank();
  if (slot->formula) {
    ensureComputed(slot->formula - 1);
    // Looked up again, because computing may have written this slot or added others to the store.
    slot = slotAt(store_, sheet, row, column);
  } else if (slot->flags & (kSpilled | kArrayMember)) {
    if (const std::optional<std::uint32_t> owner = ownerOf(sheet, row, column)) ensureComputed(*owner);
    slot = slotAt(store_, sheet, row, column);
  }
  return slot ? slotValue(store_, *slot) : Value::blank();
}

// Visits the cells with a value, sheet by sheet and row by row, and stops altogether when `visit`
// returns false. The area is cut to the part of each sheet in use, so a whole-column reference
// costs no more than the rows there are.
void Calculator::forEachCell(const Area& area, const std::function<bool(int, int, int, const Value&)>& visit) {
  for (int sheet = std::max(area.sheetFirst, 0); sheet <= area.sheetLast && sheet < static_cast<int>(store_.sheets.size()); ++sheet) {
    const SheetCells& cells = store_.sheets[static_cast<std::size_t>(sheet)];
    const int lastRow = std::min(area.row2, cells.lastRow);
    const int lastColumn = std::min(area.column2, static_cast<int>(cells.columns.size()) - 1);
    for (int row = std::max(area.row1, 0); row <= lastRow; ++row) {
      for (int column = std::max(area.column1, 0); column <= lastColumn; ++column) {
        // Found afresh through the store for each cell, since computing the one before may have
        // added slots.
        const CellSlot* found = store_.sheets[static_cast<std::size_t>(sheet)].columns[static_cast<std::size_t>(column)].find(row);
        if (!found) continue;
        const CellSlot& slot = *found;
        // A blank slot with a formula or a covering array is not skipped, as its value may still
        // have to be computed.
        if (slot.kind == ValueKind::Blank && !slot.formula && !(slot.flags & (kSpilled | kArrayMember))) continue;
        const Value value = cell(sheet, row, column);
        if (value.isBlank()) continue;
        if (!visit(sheet, row, column, value)) return;
      }
    }
  }
}

std::string Calculator::sheetName(int sheet) {
  if (sheet < 0 || sheet >= static_cast<int>(store_.sheets.size())) return {};
  return store_.sheets[static_cast<std::size_t>(sheet)].name;
}

bool Calculator::rowHidden(int sheet, int row) {
  if (sheet < 0 || sheet >= static_cast<int>(store_.sheets.size()) || row < 0) return false;
  const std::vector<bool>& hidden = store_.sheets[static_cast<std::size_t>(sheet)].hiddenRows;
  // The list may be shorter than the sheet; rows past its end are shown.
  return static_cast<std::size_t>(row) < hidden.size() && hidden[static_cast<std::size_t>(row)];
}

// Filtered means hidden and inside one of the sheet's filter ranges, which include both ends. A
// row hidden by hand within such a range counts too, as the two cannot be told apart here.
bool Calculator::rowFiltered(int sheet, int row) {
  if (!rowHidden(sheet, row)) return false;
  for (const auto& [first, last] : store_.sheets[static_cast<std::size_t>(sheet)].filterRows) {
    if (row >= first && row <= last) return true;
  }
  return false;
}

bool Calculator::isFormulaCell(int sheet, int row, int column) {
  const CellSlot* slot = slotAt(store_, sheet, row, column);
  return slot && slot->formula;
}

// Formulas that share a text store it once, as written at the origin cell; for another cell the
// references are moved by the distance. With =A2*2 stored for row 1 (counted from 0), row 4 gives
// =A5*2. The stored text must begin with an equals sign, which is cut off for the move and put
// back. If the move gives nothing, the origin's text is returned.
std::optional<std::string> Calculator::formulaText(int sheet, int row, int column) {
  const CellSlot* slot = slotAt(store_, sheet, row, column);
  if (!slot || !slot->formula) return std::nullopt;
  const SharedFormula& shared = store_.formulas[store_.cells[slot->formula - 1].shared];
  if (shared.origin.row == row && shared.origin.column == column) return shared.text;
  if (std::optional<std::string> moved =
          xlsxread::moveFormulaText(std::string_view(shared.text).substr(1), row - shared.origin.row, column - shared.origin.column)) {
    return "=" + *moved;
  }
  return shared.text;
}

bool Calculator::isSubtotalCell(int sheet, int row, int column) {
  const CellSlot* slot = slotAt(store_, sheet, row, column);
  return slot && slot->formula && store_.formulas[store_.cells[slot->formula - 1].shared].isSubtotal;
}

std::string Calculator::numberFormat(int sheet, int row, int column) {
  if (sheet < 0 || sheet >= static_cast<int>(store_.sheets.size())) return "General";
  const auto& formats = store_.sheets[static_cast<std::size_t>(sheet)].formats;
  const auto found = formats.find(cellKey(sheet, row, column));
  return found == formats.end() ? "General" : store_.formatCodes[found->second];
}

// Tries the text as an address first and then, in A1 style only, as a defined name. The name's
// formula is evaluated for the calling cell and has to give a reference; a name for a plain value
// ends in #REF!.
Operand Calculator::referenceFromText(std::string_view text, bool a1Style) {
  const StoreSheetNames sheets(store_);
  if (std::optional<Reference> reference = parseReferenceText(text, a1Style, caller(), sheets)) {
    return Operand::fromReference(std::move(*reference));
  }
  // A defined name that stands for a reference.
  const Formula* name = a1Style ? definedName(text, caller().sheet) : nullptr;
  if (!name) return Operand::error(ErrorCode::Ref);
  Operand result = evaluateFormula(*name, *this);
  if (!result.isReference()) return Operand::error(ErrorCode::Ref);
  return result;
}

Operand Calculator::callLambda(const Operand& lambda, std::span<const Operand> arguments) {
  return invokeLambda(lambda, arguments, *this);
}

double Calculator::now() {
  // A negative value means the clock was not read yet in this recalculation.
  if (now_ < 0) {
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    const double day = serialFromDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, store_.date1904).value_or(0);
    // The time of day as a fraction of a day: 18:00:00 is 64800 / 86400 = 0.75.
    now_ = day + (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec) / 86400.0;
  }
  return now_;
}

double Calculator::random() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }

// Looks a name up without regard to case. A name of the given sheet wins over the workbook's, even
// when it is circular: the result is then null and the workbook's name is not tried. Null also
// comes back for an unknown name or one without a parsed formula, so callers must check.
const Formula* Calculator::definedName(std::string_view name, int sheet) {
  const auto found = namesByUpper_.find(upperName(name));
  if (found == namesByUpper_.end()) return nullptr;
  const DefinedName* workbookName = nullptr;
  std::uint32_t workbookIndex = 0;
  for (std::uint32_t index : found->second) {
    const DefinedName& defined = store_.names[index];
    if (defined.scope == sheet) return circularNames_[index] ? nullptr : defined.formula.get();
    if (defined.scope < 0) {
      workbookName = &defined;
      workbookIndex = index;
    }
  }
  if (!workbookName || circularNames_[workbookIndex]) return nullptr;  // a name in a circle is no name: #NAME?
  return workbookName->formula.get();
}

std::optional<Area> Calculator::tableArea(const TableReference& reference, CellPosition at) {
  return resolveTableReference(store_, reference, at);
}

}  // namespace tovals::calc::workbook
