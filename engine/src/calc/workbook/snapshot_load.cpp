#include "calc/workbook/snapshot_load.h"

#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "calc/coerce.h"
#include "calc/value.h"
#include "tovals/error.h"
#include "tovals/text/number_text.h"
#include "xlsx/read/formula_groups.h"
#include "xlsx/write/snapshot_json.h"

namespace tovals::calc::workbook {
namespace {

using xlsxwrite::JsonValue;
using xlsxwrite::member;
using xlsxwrite::numberOf;
using xlsxwrite::textOf;

}  // namespace

// The value of a cell record by `t`, else by the JSON type of `v`.
Value recordValue(const JsonValue* v, const JsonValue* t, bool formula) {
  if (!v || v->IsNull()) return Value::blank();
  const int type = t && t->IsInt() ? t->GetInt() : 0;
  if (v->IsString()) {
    const std::string_view text(v->GetString(), v->GetStringLength());
    if (text.empty()) return Value::blank();
    if (type == 3) return Value::fromBoolean(text == "1" || text == "TRUE" || text == "true");
    // The readers keep a formula's cached error as its text.
    if (formula && text.front() == '#') {
      if (const std::optional<ErrorCode> code = parseErrorText(text)) return Value::fromError(*code);
    }
    return Value::fromText(std::string(text));
  }
  if (v->IsBool()) {
    if (type == 1 || type == 4) return Value::fromText(v->GetBool() ? "TRUE" : "FALSE");
    return Value::fromBoolean(v->GetBool());
  }
  if (v->IsNumber()) {
    const double n = v->GetDouble();
    if (type == 3) return Value::fromBoolean(n != 0);
    if (type == 1 || type == 4) return Value::fromText(formatGeneralNumber(n));
    return Value::fromNumber(n);
  }
  return Value::blank();
}

namespace {

bool hasCachedValue(const JsonValue* v) {
  if (!v || v->IsNull()) return false;
  if (v->IsString()) return v->GetStringLength() > 0;
  return true;
}

std::vector<std::pair<std::string_view, const JsonValue*>> sheetsInOrder(const JsonValue& doc) {
  std::vector<std::pair<std::string_view, const JsonValue*>> out;
  const JsonValue* sheets = member(&doc, "sheets");
  if (!sheets || !sheets->IsObject()) return out;
  std::unordered_set<std::string_view> taken;
  if (const JsonValue* order = member(&doc, "sheetOrder"); order && order->IsArray()) {
    for (const JsonValue& id : order->GetArray()) {
      if (!id.IsString()) continue;
      const std::string_view key(id.GetString(), id.GetStringLength());
      const JsonValue* sheet = member(sheets, key);
      if (sheet && sheet->IsObject() && taken.insert(key).second) out.emplace_back(key, sheet);
    }
  }
  for (auto it = sheets->MemberBegin(); it != sheets->MemberEnd(); ++it) {
    const std::string_view key = xlsxwrite::keyOf(it->name);
    if (it->value.IsObject() && taken.insert(key).second) out.emplace_back(key, &it->value);
  }
  return out;
}

// The number format code of a style record (inline or by key), empty for General.
std::string_view patternOf(const JsonValue* style) {
  const JsonValue* n = member(style, "n");
  const std::optional<std::string_view> pattern = textOf(member(n, "pattern"));
  if (!pattern || *pattern == "General") return {};
  return *pattern;
}

struct FormatCodes {
  Store& store;
  std::unordered_map<std::string, std::uint32_t> byCode;
  std::uint32_t indexOf(std::string_view code) {
    auto [it, added] = byCode.try_emplace(std::string(code), static_cast<std::uint32_t>(store.formatCodes.size()));
    if (added) store.formatCodes.emplace_back(code);
    return it->second;
  }
};

struct PendingMember {
  int row = 0;
  int column = 0;
  std::string si;
};

void loadTables(Store& store, const JsonValue* tables, int sheet) {
  if (!tables || !tables->IsArray()) return;
  for (const JsonValue& record : tables->GetArray()) {
    const std::optional<std::string_view> ref = textOf(member(&record, "ref"));
    const std::optional<Area> area = ref ? parseAreaText(*ref) : std::nullopt;
    if (!area) continue;
    TableRecord table;
    table.sheet = sheet;
    table.row1 = area->row1;
    table.column1 = area->column1;
    table.row2 = area->row2;
    table.column2 = area->column2;
    const std::string_view display = textOf(member(&record, "displayName")).value_or("");
    const std::string_view name = textOf(member(&record, "name")).value_or(display);
    table.name = std::string(display.empty() ? name : display);
    table.upper = upperName(table.name);
    table.upperAltName = upperName(name);
    table.headerRows = static_cast<int>(numberOf(member(&record, "headerRowCount")).value_or(1));
    table.totalsRows = static_cast<int>(numberOf(member(&record, "totalsRowCount")).value_or(0));
    if (const JsonValue* columns = member(&record, "columns"); columns && columns->IsArray()) {
      for (const JsonValue& column : columns->GetArray()) {
        const std::string_view columnName = textOf(member(&column, "name")).value_or("");
        table.columns.push_back({std::string(columnName), upperName(columnName)});
      }
    }
    store.tables.push_back(std::move(table));
  }
}

// The rows under a filter: the sheet's own and those of tables whose filter has criteria. A table's filter
// without criteria hides nothing, so rows hidden in it were hidden by hand (SUBTOTAL 9 counts them).
void loadFilters(SheetCells& cells, const JsonValue* sheetRecord) {
  if (const JsonValue* ref = member(member(sheetRecord, "autoFilter"), "ref")) {
    const std::optional<double> first = numberOf(member(ref, "startRow"));
    const std::optional<double> last = numberOf(member(ref, "endRow"));
    if (first && last && *last > *first) {
      cells.filterRows.emplace_back(static_cast<int>(*first) + 1, static_cast<int>(*last));
      cells.sheetFilter = true;
    }
  }
  if (const JsonValue* tables = member(sheetRecord, "tables"); tables && tables->IsArray()) {
    for (const JsonValue& table : tables->GetArray()) {
      const std::optional<std::string_view> body = textOf(member(&table, "rawBody"));
      const std::optional<std::string_view> ref = textOf(member(&table, "ref"));
      if (!body || body->find("<filterColumn") == std::string_view::npos || !ref) continue;
      if (const std::optional<Area> area = parseAreaText(*ref)) cells.filterRows.emplace_back(area->row1 + 1, area->row2);
    }
  }
}

void loadNames(Store& store, const JsonValue* names, LoadResult& result) {
  if (!names || !names->IsArray()) return;
  const StoreSheetNames sheetNames(store);
  for (const JsonValue& record : names->GetArray()) {
    const std::optional<std::string_view> name = textOf(member(&record, "name"));
    const std::optional<std::string_view> text = textOf(member(&record, "formulaOrRefString"));
    if (!name || name->empty() || !text) continue;
    DefinedName defined;
    defined.name = std::string(*name);
    defined.upper = upperName(*name);
    if (const std::optional<double> local = numberOf(member(&record, "localSheetId"))) {
      const int position = static_cast<int>(*local) - 1;
      if (position >= 0 && position < static_cast<int>(store.sheets.size())) defined.scope = position;
    }
    defined.text = std::string(!text->empty() && text->front() == '=' ? text->substr(1) : *text);
    const CompileResult compiled =
        compileFormula(defined.text, CellPosition{defined.scope < 0 ? 0 : defined.scope, 0, 0}, sheetNames);
    defined.formula = compiled.formula;
    if (!compiled.formula) result.warnings.push_back("defined name " + defined.name + " does not parse: " + compiled.error);
    store.names.push_back(std::move(defined));
  }
}

void loadIteration(Store& store, const JsonValue& doc) {
  const JsonValue* calc = member(&doc, "calcPr");
  if (!calc || !calc->IsObject()) return;
  store.iteration.enabled = xlsxwrite::isTruthy(member(calc, "iterate"));
  if (const std::optional<double> count = numberOf(member(calc, "iterateCount")); count && *count >= 1) {
    store.iteration.count = static_cast<int>(std::min(*count, 32767.0));
  }
  if (const std::optional<double> delta = numberOf(member(calc, "iterateDelta")); delta && *delta >= 0) {
    store.iteration.delta = *delta;
  }
}

}  // namespace

std::optional<Area> parseAreaText(std::string_view text) {
  auto readCell = [](std::string_view part, int& row, int& column) {
    std::size_t i = 0;
    if (i < part.size() && part[i] == '$') ++i;
    long long c = 0;
    std::size_t letters = 0;
    while (i < part.size() && ((part[i] >= 'A' && part[i] <= 'Z') || (part[i] >= 'a' && part[i] <= 'z'))) {
      const char up = static_cast<char>(part[i] >= 'a' ? part[i] - 'a' + 'A' : part[i]);
      c = c * 26 + (up - 'A' + 1);
      ++i;
      if (++letters > 3) return false;
    }
    if (i < part.size() && part[i] == '$') ++i;
    long long r = 0;
    std::size_t digits = 0;
    while (i < part.size() && part[i] >= '0' && part[i] <= '9') {
      r = r * 10 + (part[i] - '0');
      ++i;
      if (++digits > 7) return false;
    }
    if (i != part.size() || letters == 0 || digits == 0 || c > kMaxColumns || r < 1 || r > kMaxRows) return false;
    row = static_cast<int>(r - 1);
    column = static_cast<int>(c - 1);
    return true;
  };
  const std::size_t bang = text.rfind('!');
  if (bang != std::string_view::npos) text = text.substr(bang + 1);
  Area area;
  const std::size_t colon = text.find(':');
  if (!readCell(text.substr(0, colon), area.row1, area.column1)) return std::nullopt;
  if (colon == std::string_view::npos) {
    area.row2 = area.row1;
    area.column2 = area.column1;
  } else if (!readCell(text.substr(colon + 1), area.row2, area.column2)) {
    return std::nullopt;
  }
  if (area.row1 > area.row2) std::swap(area.row1, area.row2);
  if (area.column1 > area.column2) std::swap(area.column1, area.column2);
  return area;
}

std::uint32_t internFormula(Store& store, std::string_view text, CellPosition origin,
                            std::unordered_map<std::string, std::uint32_t>& byShape) {
  std::string withEquals;
  if (text.empty() || text.front() != '=') {
    withEquals = "=";
    withEquals += text;
    text = withEquals;
  }
  std::optional<std::string> shape = xlsxread::formulaShape(text, origin.row, origin.column);
  if (shape) {
    shape->push_back('\x01');
    shape->append(std::to_string(origin.sheet));
    if (const auto found = byShape.find(*shape); found != byShape.end()) return found->second;
  }
  SharedFormula shared;
  shared.text = std::string(text);
  shared.origin = origin;
  const CompileResult compiled = compileFormula(text, origin, StoreSheetNames(store));
  shared.formula = compiled.formula;
  if (shared.formula) {
    shared.isSubtotal = isSubtotalCall(*shared.formula);
    shared.readsOtherWorkbooks = readsOtherWorkbooks(*shared.formula);
    shared.isVolatile = precedentsOf(*shared.formula, origin).isVolatile;
  }
  store.formulas.push_back(std::move(shared));
  const auto index = static_cast<std::uint32_t>(store.formulas.size() - 1);
  if (shape) byShape.emplace(std::move(*shape), index);
  return index;
}

LoadResult loadSnapshot(Store& store, std::string_view json) {
  LoadResult result;
  const std::span<const FunctionEntry> functions = store.functions;
  store = Store{};
  store.functions = functions;
  xlsxwrite::SnapshotDom dom;
  try {
    xlsxwrite::parseSnapshotJson(dom, json);
  } catch (const EngineError& error) {
    std::string message = error.what();
    const std::string prefix = "buildXlsx: ";
    if (message.rfind(prefix, 0) == 0) message = message.substr(prefix.size());
    throw EngineError("calculation: " + message);
  }
  const JsonValue& doc = dom.doc;
  if (!doc.IsObject()) throw EngineError("calculation: the snapshot is not a JSON object");
  store.date1904 = xlsxwrite::isTruthy(member(&doc, "date1904"));
  loadIteration(store, doc);

  const auto sheets = sheetsInOrder(doc);
  for (const auto& [id, sheet] : sheets) {
    SheetCells cells;
    cells.id = std::string(id);
    cells.name = std::string(textOf(member(sheet, "name")).value_or(id));
    store.sheets.push_back(std::move(cells));
  }

  const JsonValue* styles = member(&doc, "styles");
  FormatCodes formats{store, {}};
  std::unordered_map<std::string, std::int64_t> styleFormat;  // style key -> format index, -1 for General
  std::unordered_map<std::string, std::uint32_t> byShape;
  xlsxwrite::JsonDocument rowDoc;

  for (std::size_t s = 0; s < sheets.size(); ++s) {
    const int sheet = static_cast<int>(s);
    const JsonValue* sheetRecord = sheets[s].second;
    if (const JsonValue* rowData = member(sheetRecord, "rowData"); rowData && rowData->IsObject()) {
      std::vector<bool>& hidden = store.sheets[s].hiddenRows;
      for (auto it = rowData->MemberBegin(); it != rowData->MemberEnd(); ++it) {
        const std::optional<long long> row = xlsxwrite::indexKey(xlsxwrite::keyOf(it->name), kMaxRows);
        if (!row || !xlsxwrite::isOn(member(&it->value, "hd"))) continue;
        if (hidden.size() <= static_cast<std::size_t>(*row)) hidden.resize(static_cast<std::size_t>(*row) + 1);
        hidden[static_cast<std::size_t>(*row)] = true;
      }
    }
    loadTables(store, member(sheetRecord, "tables"), sheet);
    loadFilters(store.sheets[s], sheetRecord);

    const xlsxwrite::SheetCells* rows = dom.cellsOf(sheetRecord);
    if (!rows) continue;
    std::unordered_map<std::string, std::uint32_t> groupAnchors;  // si -> formula cell index
    std::vector<PendingMember> members;
    std::vector<std::pair<std::uint32_t, Area>> arrays;
    std::vector<std::pair<std::uint32_t, Area>> spills;
    for (const xlsxwrite::RowText& rowText : rows->rows) {
      rowDoc.SetNull();
      xlsxwrite::parseRowJson(rowDoc, rowText.text);
      if (!rowDoc.IsObject()) continue;
      const int row = rowText.row;
      for (auto it = rowDoc.MemberBegin(); it != rowDoc.MemberEnd(); ++it) {
        const std::optional<long long> columnKey = xlsxwrite::indexKey(xlsxwrite::keyOf(it->name), kMaxColumns);
        if (!columnKey || !it->value.IsObject()) continue;
        const int column = static_cast<int>(*columnKey);
        const JsonValue& record = it->value;
        const JsonValue* v = member(&record, "v");
        const JsonValue* f = member(&record, "f");
        const std::optional<std::string_view> formulaText = textOf(f);
        const std::optional<std::string_view> si = textOf(member(&record, "si"));
        // The writers of the record put "=" in front; a text without it is still the formula.
        const bool hasFormula = formulaText && !formulaText->empty() && *formulaText != "=";
        const Value value = recordValue(v, member(&record, "t"), hasFormula || si.has_value());

        // The number format, when the style gives one.
        if (const JsonValue* style = member(&record, "s")) {
          std::int64_t format = -1;
          if (style->IsObject()) {
            const std::string_view pattern = patternOf(style);
            if (!pattern.empty()) format = formats.indexOf(pattern);
          } else if (style->IsString() && style->GetStringLength() > 0) {
            const std::string key(style->GetString(), style->GetStringLength());
            auto [found, added] = styleFormat.try_emplace(key, -1);
            if (added) {
              const std::string_view pattern = patternOf(member(styles, key));
              if (!pattern.empty()) found->second = formats.indexOf(pattern);
            }
            format = found->second;
          }
          if (format >= 0) store.sheets[s].formats[cellKey(sheet, row, column)] = static_cast<std::uint32_t>(format);
        }

        if (!hasFormula && value.isBlank() && !si) continue;
        CellSlot& slot = slotFor(store, sheet, row, column);
        setSlotValue(store, slot, value);
        if (hasFormula) {
          FormulaCell cell;
          cell.sheet = sheet;
          cell.row = row;
          cell.column = column;
          cell.shared = internFormula(store, *formulaText, CellPosition{sheet, row, column}, byShape);
          cell.state = hasCachedValue(v) ? FormulaState::Clean : FormulaState::Dirty;
          store.cells.push_back(cell);
          const auto index = static_cast<std::uint32_t>(store.cells.size() - 1);
          slot.formula = index + 1;
          if (si) groupAnchors.emplace(std::string(*si), index);
          if (const std::optional<std::string_view> ref = textOf(member(&record, "spillRef"))) {
            if (const std::optional<Area> area = parseAreaText(*ref)) spills.emplace_back(index, *area);
          } else if (const std::optional<std::string_view> ref = textOf(member(&record, "arrayRef"))) {
            if (const std::optional<Area> area = parseAreaText(*ref)) arrays.emplace_back(index, *area);
          }
        } else if (si) {
          members.push_back({row, column, std::string(*si)});
        }
      }
    }
    // Cells of a group without their own text share the group's compiled formula.
    for (const PendingMember& m : members) {
      const auto anchor = groupAnchors.find(m.si);
      CellSlot& slot = slotFor(store, sheet, m.row, m.column);
      if (anchor == groupAnchors.end()) continue;
      FormulaCell cell;
      cell.sheet = sheet;
      cell.row = m.row;
      cell.column = m.column;
      cell.shared = store.cells[anchor->second].shared;
      cell.state = slot.kind == ValueKind::Blank ? FormulaState::Dirty : FormulaState::Clean;
      store.cells.push_back(cell);
      slot.formula = static_cast<std::uint32_t>(store.cells.size());
    }
    // Legacy array formulas: the range is the anchor's; its other cells keep their cached values.
    for (const auto& [index, area] : arrays) {
      FormulaCell& cell = store.cells[index];
      if (area.row1 != cell.row || area.column1 != cell.column) {
        result.warnings.push_back("array range " + std::to_string(area.row1) + "," + std::to_string(area.column1) +
                                  " does not start at its formula's cell");
        continue;
      }
      cell.flags |= kLegacyArray;
      cell.arrayRows = area.rows();
      cell.arrayColumns = area.columns();
    }
    // Dynamic arrays: the values saved over the spill area are the anchor's, not constants; the
    // anchor spills them again (and resizes when its inputs say so).
    for (const auto& [index, area] : spills) {
      FormulaCell& cell = store.cells[index];
      cell.flags |= kDynamicArray;
      // Another workbook's cells are not here to spill again: the saved values stay.
      if (area.row1 != cell.row || area.column1 != cell.column || store.formulas[cell.shared].readsOtherWorkbooks) continue;
      cell.state = FormulaState::Dirty;
      for (int r = area.row1; r <= area.row2 && r < kMaxRows; ++r) {
        for (int c = area.column1; c <= area.column2 && c < kMaxColumns; ++c) {
          if (r == cell.row && c == cell.column) continue;
          CellSlot* slot = const_cast<CellSlot*>(slotAt(store, sheet, r, c));
          if (slot && !slot->formula) setSlotValue(store, *slot, Value::blank());
        }
      }
    }
  }
  loadNames(store, member(&doc, "definedNames"), result);
  for (const SharedFormula& formula : store.formulas) {
    if (!formula.formula) result.warnings.push_back("formula does not parse: " + formula.text);
  }
  return result;
}

}  // namespace tovals::calc::workbook
