#include "calc/workbook/result_format.h"

#include <cctype>

#include "calc/formula/formula_tree.h"

namespace tovals::calc::workbook {
namespace {

// A formula reading a General formula cell takes that cell's result format: chains of them are
// followed this far (a cycle ends there too), and one answer looks at this many nodes at most, so
// wide formulas reading wide formulas cost no more than a long one.
constexpr int kMaxDepth = 8;
constexpr int kMaxNodes = 256;
// The cells of an area looked at for the one whose format it passes on.
constexpr int kAreaCells = 16;

struct Walk {
  const Store& store;
  int nodesLeft = kMaxNodes;
};

bool carries(FormatFamily family) {
  return family == FormatFamily::Date || family == FormatFamily::Time || family == FormatFamily::Percent ||
         family == FormatFamily::Currency;
}

std::optional<std::string_view> nodeFormat(Walk& walk, const Formula& formula, std::uint32_t index, CellPosition at, int depth);

std::optional<std::string_view> formulaCellFormat(Walk& walk, const CellSlot& slot, int depth) {
  const Store& store = walk.store;
  if (!slot.formula || depth > kMaxDepth) return std::nullopt;
  const FormulaCell& cell = store.cells[slot.formula - 1];
  const SharedFormula& shared = store.formulas[cell.shared];
  if (cell.removed || !shared.formula) return std::nullopt;
  return nodeFormat(walk, *shared.formula, shared.formula->root, CellPosition{cell.sheet, cell.row, cell.column}, depth);
}

// The format a cell read by a formula passes on: its own, or for a General formula cell its result's.
std::optional<std::string_view> cellFormat(Walk& walk, int sheet, int row, int column, int depth) {
  const Store& store = walk.store;
  if (sheet < 0 || sheet >= static_cast<int>(store.sheets.size())) return std::nullopt;
  const auto& formats = store.sheets[static_cast<std::size_t>(sheet)].formats;
  const auto found = formats.find(cellKey(sheet, row, column));
  if (found != formats.end()) {
    const std::string_view code = store.formatCodes[found->second];
    const FormatFamily family = formatFamily(code);
    if (carries(family)) return code;
    if (family != FormatFamily::General) return std::nullopt;
  }
  const CellSlot* slot = slotAt(store, sheet, row, column);
  return slot ? formulaCellFormat(walk, *slot, depth + 1) : std::nullopt;
}

std::optional<std::string_view> firstOf(Walk& walk, const Formula& formula, const Node& node, std::uint32_t from, std::uint32_t to,
                                   CellPosition at, int depth) {
  for (std::uint32_t k = from; k < to && k < node.count; ++k) {
    if (std::optional<std::string_view> code = nodeFormat(walk, formula, formula.child(node, k), at, depth)) return code;
  }
  return std::nullopt;
}

std::optional<std::string_view> callFormat(Walk& walk, const Formula& formula, const Node& node, CellPosition at, int depth) {
  const std::string_view name = node.function->name;
  if (name == "DATE" || name == "TODAY" || name == "EDATE" || name == "EOMONTH" || name == "WORKDAY" ||
      name == "WORKDAY.INTL") {
    return kResultDateFormat;
  }
  if (name == "TIME") return kResultTimeFormat;
  if (name == "NOW") return kResultDateTimeFormat;
  if (name == "PMT" || name == "IPMT" || name == "PPMT" || name == "PV" || name == "FV" || name == "NPV" || name == "DB" ||
      name == "DDB" || name == "VDB" || name == "SLN" || name == "SYD" || name == "TBILLPRICE") {
    return kResultCurrencyFormat;
  }
  if (name == "SUM" || name == "MIN" || name == "MAX" || name == "AVERAGE" || name == "IFERROR") {
    return firstOf(walk, formula, node, 0, node.count, at, depth);
  }
  if (name == "IF") return firstOf(walk, formula, node, 1, 3, at, depth);
  return std::nullopt;
}

std::optional<std::string_view> nodeFormat(Walk& walk, const Formula& formula, std::uint32_t index, CellPosition at, int depth) {
  if (--walk.nodesLeft < 0) return std::nullopt;
  const Node& node = formula.node(index);
  switch (node.kind) {
    case NodeKind::Reference: {
      // A reference passes on the format of its first cell holding a number or a formula (a column's
      // heading above its dates is passed over), looking at its first few cells only.
      const Area area = placeReference(formula.references[node.index], at);
      if (area.isSingleCell() || area.sheetFirst < 0 || area.sheetFirst >= static_cast<int>(walk.store.sheets.size())) {
        return cellFormat(walk, area.sheetFirst, area.row1, area.column1, depth);
      }
      int looks = kAreaCells;
      for (int row = area.row1; row <= area.row2 && looks > 0; ++row) {
        for (int column = area.column1; column <= area.column2 && looks > 0; ++column, --looks) {
          const CellSlot* slot = slotAt(walk.store, area.sheetFirst, row, column);
          if (slot && (slot->formula || slot->kind == ValueKind::Number)) return cellFormat(walk, area.sheetFirst, row, column, depth);
        }
      }
      return std::nullopt;
    }
    case NodeKind::Unary:
      if (node.op == Op::Negate || node.op == Op::Plus) return nodeFormat(walk, formula, formula.child(node, 0), at, depth);
      return std::nullopt;
    case NodeKind::Binary: {
      if (node.op != Op::Add && node.op != Op::Subtract) return std::nullopt;
      std::optional<std::string_view> left = nodeFormat(walk, formula, formula.child(node, 0), at, depth);
      // The days between two dates are a number.
      const bool dateLeft = left && formatFamily(*left) == FormatFamily::Date;
      if (left && !(node.op == Op::Subtract && dateLeft)) return left;
      std::optional<std::string_view> right = nodeFormat(walk, formula, formula.child(node, 1), at, depth);
      if (dateLeft) return right && formatFamily(*right) == FormatFamily::Date ? std::nullopt : left;
      return right;
    }
    case NodeKind::Call:
      return node.function ? callFormat(walk, formula, node, at, depth) : std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

FormatFamily formatFamily(std::string_view code) {
  bool date = false, time = false, percent = false, currency = false, digits = false;
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  if (code.empty()) return FormatFamily::General;
  if (code.size() == 7) {
    bool general = true;
    for (std::size_t i = 0; i < 7; ++i) general = general && lower(code[i]) == "general"[i];
    if (general) return FormatFamily::General;
  }
  // The first section decides.
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = lower(code[i]);
    if (c == ';') break;
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '"') {
      const std::size_t close = code.find('"', i + 1);
      const std::string_view quoted = code.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      if (quoted.find('$') != std::string::npos) currency = true;
      if (close == std::string::npos) break;
      i = close;
      continue;
    }
    if (c == '[') {
      const std::size_t close = code.find(']', i);
      if (close == std::string::npos) break;
      const std::string_view inside = code.substr(i + 1, close - i - 1);
      if (!inside.empty() && inside.front() == '$') currency = true;
      else if (!inside.empty() && inside.find_first_not_of("hmsHMS") == std::string_view::npos) time = true;
      i = close;
      continue;
    }
    if (c == 'y' || c == 'd') date = true;
    else if (c == 'h' || c == 's') time = true;
    else if (c == '%') percent = true;
    else if (c == '$' || static_cast<unsigned char>(c) >= 0x80) currency = true;  // $, or a symbol like € or £
    else if (c == '0' || c == '#' || c == '?') digits = true;
    else if (c == 'e' && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) return FormatFamily::Other;
    else if (c == 'm' && !digits) {
      // m stands for months or minutes, either way a date or time part.
      date = date || code.find_first_of("ydYD") != std::string_view::npos;
      time = time || !date;
    }
  }
  if (date) return FormatFamily::Date;
  if (time) return FormatFamily::Time;
  if (percent) return FormatFamily::Percent;
  if (currency) return FormatFamily::Currency;
  return FormatFamily::Other;
}

std::optional<std::string> resultFormat(const Store& store, int sheet, int row, int column) {
  const CellSlot* slot = slotAt(store, sheet, row, column);
  if (!slot || !slot->formula || slot->kind != ValueKind::Number) return std::nullopt;
  const SheetCells& cells = store.sheets[static_cast<std::size_t>(sheet)];
  const auto own = cells.formats.find(cellKey(sheet, row, column));
  if (own != cells.formats.end() && formatFamily(store.formatCodes[own->second]) != FormatFamily::General) return std::nullopt;
  // An array's cells keep what they have.
  const FormulaCell& cell = store.cells[slot->formula - 1];
  if ((cell.flags & kLegacyArray) || cell.arrayRows > 1 || cell.arrayColumns > 1) return std::nullopt;
  Walk walk{store};
  if (const std::optional<std::string_view> code = formulaCellFormat(walk, *slot, 0)) return std::string(*code);
  return std::nullopt;
}

}  // namespace tovals::calc::workbook
