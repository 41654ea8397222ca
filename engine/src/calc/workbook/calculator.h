#pragma once
// The scheduler: which formulas are stale, computing them precedents first, cycles, spills and array
// formulas. It is the FormulaContext every formula of the workbook is evaluated in.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "calc/formula/formula.h"
#include "calc/workbook/cell_store.h"
#include "calc/workbook/dependency_index.h"

namespace tovals::calc::workbook {

// The most cells one array formula or spill may cover; a larger result gives an error instead.
inline constexpr long long kMaxArrayCells = 1000000;
// On-demand computing of stale precedents nests at most this deep; deeper chains are computed from
// their far end first, so a chain of any length never deepens the native stack.
inline constexpr int kMaxNesting = 24;

class Calculator : public FormulaContext {
 public:
  explicit Calculator(Store& store);

  // Registers every formula's and name's reads; marks array ranges and stale formulas. Call after
  // loading and after a structural change.
  void rebuild();

  // A cell's value or formula changed: its readers go stale (a formula cell itself must be stale).
  void cellChanged(int sheet, int row, int column);
  // The cell is about to get content of its own: a spill or array range covering it lets it go (the
  // spill's anchor goes stale and will find its way blocked).
  void detach(int sheet, int row, int column);
  // A formula cell was made or is about to go: its reads enter or leave the index.
  void registerFormula(std::uint32_t index);
  void unregisterFormula(std::uint32_t index);
  // The readers of a defined name go stale.
  void nameChanged(const std::string& upperName);
  // Rows of a sheet hidden or shown, by hand or by a filter: only the readers that skip hidden rows
  // (SUBTOTAL, AGGREGATE, through names too) go stale.
  void rowsVisibilityChanged(int sheet, int firstRow, int lastRow);
  void markAllDirty();

  // Computes every stale formula (volatile ones always); answers the cells whose value changed.
  std::vector<CellPosition> recalculate();

  std::vector<std::string>& warnings() { return warnings_; }
  // Told now and then during a long recalculation: formulas computed so far, and how many were stale.
  std::function<void(std::size_t computed, std::size_t stale)> progress;
  // The cell whose array formula or spill covers (sheet, row, column); nothing when none does.
  std::optional<std::uint32_t> ownerOf(int sheet, int row, int column) const;

  // EvalContext
  CellPosition caller() const override;
  bool arrayContext() const override;
  Value cell(int sheet, int row, int column) override;
  void forEachCell(const Area& area, const std::function<bool(int, int, int, const Value&)>& visit) override;
  UsedExtent usedExtent(int sheet) override { return usedExtentOf(store_, sheet); }
  int sheetCount() override { return static_cast<int>(store_.sheets.size()); }
  std::string sheetName(int sheet) override;
  std::optional<int> sheetIndex(std::string_view name) override { return StoreSheetNames(store_).sheetIndex(name); }
  bool rowHidden(int sheet, int row) override;
  bool rowFiltered(int sheet, int row) override;
  bool isFormulaCell(int sheet, int row, int column) override;
  std::optional<std::string> formulaText(int sheet, int row, int column) override;
  bool isSubtotalCell(int sheet, int row, int column) override;
  std::string numberFormat(int sheet, int row, int column) override;
  Operand referenceFromText(std::string_view text, bool a1Style) override;
  Operand callLambda(const Operand& lambda, std::span<const Operand> arguments) override;
  bool date1904() override { return store_.date1904; }
  double now() override;
  double random() override;
  // FormulaContext
  const Formula* definedName(std::string_view name, int sheet) override;
  std::optional<Area> tableArea(const TableReference& reference, CellPosition caller) override;

 private:
  struct Frame {
    std::uint32_t cell;
    CellPosition position;
    bool array;
  };
  struct Postpone {
    std::uint32_t cell;
  };

  void dirty(std::uint32_t index);
  void propagate();
  void ensureComputed(std::uint32_t index);
  void evaluate(std::uint32_t index);
  void computeFrom(std::uint32_t index);
  void store(std::uint32_t index, const Operand& result);
  void storeArray(FormulaCell& cell, const Array& values);
  void spill(std::uint32_t index, const Array& values);
  void clearSpill(std::uint32_t index);
  void ownSpill(std::uint32_t index);
  void block(std::uint32_t index, const Area& wanted);
  void unblock(std::uint32_t index);
  void markCycle(std::uint32_t index);
  void noteChanged(int sheet, int row, int column);
  Precedents readsOf(std::uint32_t index);
  void forReads(Reader reader, bool add);
  void iterateCycles();
  void findCircularNames();

  Store& store_;
  DependencyIndex index_;
  std::vector<Frame> frames_;
  std::vector<std::uint32_t> waiting_;       // postponed formulas, the one needed last on top
  std::vector<std::uint32_t> queue_;         // stale formulas to compute
  std::vector<Area> changedAreas_;           // cells whose readers must go stale (propagate)
  std::unordered_set<std::uint32_t> volatiles_;
  std::unordered_map<std::uint64_t, std::uint32_t> owners_;  // array and spill cells -> formula cell
  std::unordered_map<std::uint32_t, Area> blocked_;          // anchors showing #SPILL!, with the area they want
  std::unordered_set<std::uint32_t> circular_;
  std::vector<std::uint64_t> resultChanges_;
  std::unordered_set<std::uint64_t> resultChangeSet_;
  std::vector<std::string> warnings_;
  std::unordered_map<std::string, std::vector<std::uint32_t>> namesByUpper_;
  std::vector<bool> circularNames_;  // names that reach themselves through other names: #NAME?
  std::mt19937_64 random_;
  double now_ = -1;
  std::size_t evaluations_ = 0;
  std::size_t evaluationLimit_ = 0;
};

}  // namespace tovals::calc::workbook
