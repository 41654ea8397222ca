#include "calc/workbook/calc_commands.h"

#include <rapidjson/error/en.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "calc/workbook/snapshot_load.h"
#include "tovals/error.h"
#include "xlsx/write/snapshot_json.h"

namespace tovals::calc::workbook {
namespace {

using xlsxwrite::JsonValue;
using xlsxwrite::member;
using xlsxwrite::numberOf;
using xlsxwrite::textOf;

[[noreturn]] void fail(std::size_t index, const std::string& why) {
  throw EngineError("calculation: edit " + std::to_string(index) + ": " + why);
}

// The sheet an edit names, checked against the sheets there will be when it runs.
std::string sheetIdOf(const std::vector<std::string>& ids, const JsonValue& edit, std::size_t index,
                      const char* key = "sheet") {
  const std::optional<std::string_view> id = textOf(member(&edit, key));
  if (!id) fail(index, std::string("no ") + key);
  for (const std::string& known : ids) {
    if (known == *id) return known;
  }
  fail(index, "no sheet " + std::string(*id));
}

int sheetIndexOf(const CalcWorkbook& book, const std::string& id) {
  const auto& sheets = book.store().sheets;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (sheets[i].id == id) return static_cast<int>(i);
  }
  throw EngineError("calculation: no sheet " + id);
}

int integerOf(const JsonValue& edit, const char* key, std::size_t index, int low, int high) {
  const std::optional<double> n = numberOf(member(&edit, key));
  if (!n || *n != static_cast<double>(static_cast<long long>(*n)) || *n < low || *n > high) {
    fail(index, std::string("bad ") + key);
  }
  return static_cast<int>(*n);
}

}  // namespace

std::string applyEditsJson(CalcWorkbook& book, std::string_view editsJson) {
  xlsxwrite::JsonDocument doc;
  doc.Parse<rapidjson::kParseFullPrecisionFlag>(editsJson.data(), editsJson.size());
  if (doc.HasParseError()) {
    throw EngineError(std::string("calculation: the edits are not valid JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()));
  }
  if (!doc.IsArray()) throw EngineError("calculation: the edits are not a list");

  // Everything is checked first, so that a bad list changes nothing.
  std::vector<std::function<void()>> steps;
  std::vector<std::string> ids;
  for (const SheetCells& sheet : book.store().sheets) ids.push_back(sheet.id);
  bool all = false;
  for (std::size_t i = 0; i < doc.Size(); ++i) {
    const JsonValue& edit = doc[static_cast<rapidjson::SizeType>(i)];
    const std::string op(textOf(member(&edit, "op")).value_or(""));
    if (op == "set" || op == "formula" || op == "clear" || op == "format") {
      const std::string id = sheetIdOf(ids, edit, i);
      const int row = integerOf(edit, "row", i, 0, kMaxRows - 1);
      const int column = integerOf(edit, "column", i, 0, kMaxColumns - 1);
      if (op == "set") {
        const Value value = recordValue(member(&edit, "v"), member(&edit, "t"), false);
        steps.push_back([&book, id, row, column, value] { book.setValue(sheetIndexOf(book, id), row, column, value); });
      } else if (op == "format") {
        const std::optional<std::string_view> pattern = textOf(member(&edit, "pattern"));
        if (!pattern) fail(i, "no pattern");
        steps.push_back([&book, id, row, column, code = std::string(*pattern)] { book.setFormat(sheetIndexOf(book, id), row, column, code); });
      } else if (op == "formula") {
        const std::optional<std::string_view> f = textOf(member(&edit, "f"));
        if (!f || f->empty()) fail(i, "no formula");
        // Formulas typed or pasted in the app say `dynamic`: a range they give spills.
        std::optional<bool> dynamic;
        if (const JsonValue* flag = member(&edit, "dynamic")) {
          if (!flag->IsBool()) fail(i, "bad dynamic");
          dynamic = flag->GetBool();
        }
        steps.push_back([&book, id, row, column, dynamic, text = std::string(*f)] {
          book.setFormula(sheetIndexOf(book, id), row, column, text, dynamic);
        });
      } else {
        steps.push_back([&book, id, row, column] { book.clearCell(sheetIndexOf(book, id), row, column); });
      }
    } else if (op == "insertRows" || op == "deleteRows" || op == "insertColumns" || op == "deleteColumns") {
      const std::string id = sheetIdOf(ids, edit, i);
      const bool rows = op.find("Rows") != std::string::npos;
      const int at = integerOf(edit, "at", i, 0, (rows ? kMaxRows : kMaxColumns) - 1);
      const int count = integerOf(edit, "count", i, 1, rows ? kMaxRows : kMaxColumns);
      steps.push_back([&book, op, id, at, count] {
        const int sheet = sheetIndexOf(book, id);
        if (op == "insertRows") book.insertRows(sheet, at, count);
        else if (op == "deleteRows") book.deleteRows(sheet, at, count);
        else if (op == "insertColumns") book.insertColumns(sheet, at, count);
        else book.deleteColumns(sheet, at, count);
      });
    } else if (op == "addSheet") {
      const std::optional<std::string_view> id = textOf(member(&edit, "sheet"));
      const std::optional<std::string_view> name = textOf(member(&edit, "name"));
      if (!id || id->empty() || !name || name->empty()) fail(i, "a sheet needs an id and a name");
      for (const std::string& known : ids) {
        if (known == *id) fail(i, "sheet " + std::string(*id) + " exists");
      }
      ids.emplace_back(*id);
      steps.push_back([&book, id = std::string(*id), name = std::string(*name)] { book.addSheet(id, name); });
    } else if (op == "renameSheet") {
      const std::string id = sheetIdOf(ids, edit, i);
      const std::optional<std::string_view> name = textOf(member(&edit, "name"));
      if (!name || name->empty()) fail(i, "no name");
      steps.push_back([&book, id, name = std::string(*name)] { book.renameSheet(sheetIndexOf(book, id), name); });
    } else if (op == "removeSheet") {
      const std::string id = sheetIdOf(ids, edit, i);
      ids.erase(std::find(ids.begin(), ids.end(), id));
      steps.push_back([&book, id] { book.removeSheet(sheetIndexOf(book, id)); });
    } else if (op == "setName" || op == "removeName") {
      const std::optional<std::string_view> name = textOf(member(&edit, "name"));
      if (!name || name->empty()) fail(i, "no name");
      const std::optional<std::string_view> text = textOf(member(&edit, "text"));
      if (op == "setName" && !text) fail(i, "no text");
      const std::string scope = member(&edit, "scope") ? sheetIdOf(ids, edit, i, "scope") : std::string();
      steps.push_back([&book, op, scope, name = std::string(*name), text = std::string(text.value_or(""))] {
        const int index = scope.empty() ? -1 : sheetIndexOf(book, scope);
        if (op == "setName") book.setName(name, index, text);
        else book.removeName(name, index);
      });
    } else if (op == "setRowsHidden") {
      const std::string id = sheetIdOf(ids, edit, i);
      const int first = integerOf(edit, "first", i, 0, kMaxRows - 1);
      const int last = integerOf(edit, "last", i, first, kMaxRows - 1);
      std::vector<std::pair<int, int>> hidden;
      const JsonValue* runs = member(&edit, "hidden");
      if (runs && !runs->IsArray()) fail(i, "hidden is not a list");
      if (runs) {
        for (const JsonValue& run : runs->GetArray()) {
          const std::optional<double> a = run.IsArray() && run.Size() == 2 ? numberOf(&run[0]) : std::nullopt;
          const std::optional<double> b = run.IsArray() && run.Size() == 2 ? numberOf(&run[1]) : std::nullopt;
          if (!a || !b || *a < first || *b > last || *a > *b || *a != static_cast<double>(static_cast<int>(*a)) ||
              *b != static_cast<double>(static_cast<int>(*b))) {
            fail(i, "bad hidden rows");
          }
          hidden.emplace_back(static_cast<int>(*a), static_cast<int>(*b));
        }
      }
      steps.push_back([&book, id, first, last, hidden = std::move(hidden)] { book.setRowsHidden(sheetIndexOf(book, id), first, last, hidden); });
    } else if (op == "setFilter") {
      const std::string id = sheetIdOf(ids, edit, i);
      std::optional<std::pair<int, int>> rows;
      if (member(&edit, "first") || member(&edit, "last")) {
        const int first = integerOf(edit, "first", i, 0, kMaxRows - 1);
        rows = std::pair<int, int>{first, integerOf(edit, "last", i, first, kMaxRows - 1)};
      }
      steps.push_back([&book, id, rows] { book.setSheetFilter(sheetIndexOf(book, id), rows); });
    } else if (op == "setTable") {
      const std::string id = sheetIdOf(ids, edit, i);
      TableRecord table;
      table.name = std::string(textOf(member(&edit, "name")).value_or(""));
      if (table.name.empty()) fail(i, "no name");
      const std::optional<Area> area = parseAreaText(textOf(member(&edit, "ref")).value_or(""));
      if (!area) fail(i, "bad ref");
      table.row1 = area->row1;
      table.column1 = area->column1;
      table.row2 = area->row2;
      table.column2 = area->column2;
      table.headerRows = member(&edit, "headerRows") ? integerOf(edit, "headerRows", i, 0, 1) : 1;
      table.totalsRows = member(&edit, "totalsRows") ? integerOf(edit, "totalsRows", i, 0, 1) : 0;
      const JsonValue* columns = member(&edit, "columns");
      if (!columns || !columns->IsArray()) fail(i, "no columns");
      for (const JsonValue& column : columns->GetArray()) {
        const std::optional<std::string_view> name = textOf(&column);
        if (!name || name->empty()) fail(i, "a column without a name");
        table.columns.push_back({std::string(*name), {}});
      }
      if (static_cast<int>(table.columns.size()) != table.column2 - table.column1 + 1) fail(i, "the columns do not match the ref");
      if (table.headerRows + table.totalsRows > table.row2 - table.row1 + 1) fail(i, "more header and total rows than rows");
      const std::string was(textOf(member(&edit, "was")).value_or(""));
      steps.push_back([&book, id, was, table = std::move(table)]() mutable {
        table.sheet = sheetIndexOf(book, id);
        book.setTable(was, table);
      });
    } else if (op == "removeTable") {
      const std::optional<std::string_view> name = textOf(member(&edit, "name"));
      if (!name || name->empty()) fail(i, "no name");
      steps.push_back([&book, name = std::string(*name)] { book.removeTable(name); });
    } else if (op == "recalculateAll") {
      all = true;
    } else {
      fail(i, "unknown op \"" + op + "\"");
    }
  }
  const std::size_t warningsBefore = book.warnings().size();
  for (const auto& step : steps) step();
  const std::vector<CellPosition> changed = all ? book.recalculateAll() : book.recalculate();
  std::string out = "{\"changed\":" + book.valuesJson(changed) + ",\"warnings\":[";
  for (std::size_t w = warningsBefore; w < book.warnings().size(); ++w) {
    if (w > warningsBefore) out += ',';
    out += '"';
    for (char c : book.warnings()[w]) {
      if (c == '"' || c == '\\') out += '\\';
      if (static_cast<unsigned char>(c) < 0x20) continue;
      out += c;
    }
    out += '"';
  }
  return out + "]}";
}

}  // namespace tovals::calc::workbook
