#include "calc/workbook/snapshot_values.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "calc/workbook/result_format.h"
#include "tovals/error.h"
#include "tovals/text/a1.h"

namespace tovals::calc::workbook {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                                 rapidjson::kWriteNanAndInfFlag>;

bool isComputed(const CellSlot& slot) { return slot.formula || (slot.flags & (kSpilled | kArrayMember)); }

// A spilling anchor's rows and columns (1 x 1 when blocked); nothing for other cells.
std::optional<std::pair<int, int>> spillOf(const Store& store, const CellSlot& slot) {
  if (!slot.formula) return std::nullopt;
  const FormulaCell& cell = store.cells[slot.formula - 1];
  if (cell.flags & kLegacyArray) return std::nullopt;
  if (cell.flags & kSpillBlocked) return std::pair{1, 1};
  if (cell.arrayRows > 1 || cell.arrayColumns > 1) return std::pair{cell.arrayRows, cell.arrayColumns};
  return std::nullopt;
}

void writeValue(Writer& out, const Store& store, const CellSlot& slot) {
  const Value value = slotValue(store, slot);
  switch (value.kind) {
    case ValueKind::Blank:
      out.Key("v");
      out.Null();
      return;
    case ValueKind::Number:
      out.Key("v");
      if (std::isfinite(value.number)) {
        // Whole numbers as integers: 2, not 2.0, as the page writes them.
        if (value.number == std::floor(value.number) && std::fabs(value.number) < 9007199254740992.0 &&
            !(value.number == 0 && std::signbit(value.number))) {
          out.Int64(static_cast<std::int64_t>(value.number));
        } else {
          out.Double(value.number);
        }
        out.Key("t");
        out.Int(2);
      } else {
        out.String("#NUM!");
        out.Key("t");
        out.Int(1);
      }
      return;
    case ValueKind::Text:
      out.Key("v");
      out.String(value.text.data(), static_cast<rapidjson::SizeType>(value.text.size()));
      out.Key("t");
      out.Int(1);
      return;
    case ValueKind::Boolean:
      out.Key("v");
      out.Int(value.boolean ? 1 : 0);
      out.Key("t");
      out.Int(3);
      return;
    case ValueKind::Error: {
      const std::string_view text = errorText(value.error);
      out.Key("v");
      out.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
      out.Key("t");
      out.Int(1);
      return;
    }
  }
}

// Cells the store computed, by sheet id, row and column: the ones the text does not hold yet are added.
using ComputedCells = std::map<int, std::set<int>>;

// Copies parser events to the writer, replacing the values of computed cells on the way.
class Rewriter : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Rewriter> {
 public:
  Rewriter(Writer& out, const Store& store) : out_(out), store_(store) {
    for (std::size_t i = 0; i < store.sheets.size(); ++i) sheetById_[store.sheets[i].id] = static_cast<int>(i);
  }

  bool Null() { return scalar([&] { return out_.Null(); }); }
  bool Bool(bool b) { return scalar([&] { return out_.Bool(b); }); }
  bool Int(int i) { return scalar([&] { return out_.Int(i); }); }
  bool Uint(unsigned u) { return scalar([&] { return out_.Uint(u); }); }
  bool Int64(std::int64_t i) { return scalar([&] { return out_.Int64(i); }); }
  bool Uint64(std::uint64_t u) { return scalar([&] { return out_.Uint64(u); }); }
  bool Double(double d) { return scalar([&] { return out_.Double(d); }); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) { return scalar([&] { return out_.RawValue(s, n, rapidjson::kNumberType); }); }
  bool String(const char* s, rapidjson::SizeType n, bool) { return scalar([&] { return out_.String(s, n); }); }

  bool StartObject() {
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    if (skipNext_) {
      skipNext_ = false;
      skip_ = 1;
      return true;
    }
    enter(true);
    return out_.StartObject();
  }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    if (skip_ > 0) return true;
    Level& level = levels_.back();
    level.key.assign(s, n);
    // In a computed cell the old value, type and spill area are dropped; they are written at its end.
    if (levels_.size() == 6 && level.computed && (level.key == "v" || level.key == "t" || level.key == "spillRef")) {
      skipNext_ = true;
      return true;
    }
    return out_.Key(s, n);
  }
  bool EndObject(rapidjson::SizeType) {
    if (skip_ > 0) {
      --skip_;
      return true;
    }
    Level& level = levels_.back();
    bool ok = true;
    if (levels_.size() == 6 && level.computed) {
      if (const CellSlot* slot = slotAt(store_, sheet_, row_, level.index)) {
        writeValue(out_, store_, *slot);
        if (const auto spill = spillOf(store_, *slot)) {
          const std::string ref = a1Ref(row_, level.index) + ":" + a1Ref(row_ + spill->first - 1, level.index + spill->second - 1);
          out_.Key("spillRef");
          out_.String(ref.data(), static_cast<rapidjson::SizeType>(ref.size()));
        }
      }
    } else if (levels_.size() == 5 && sheet_ >= 0 && row_ >= 0) {
      addMissingCells(row_, level.seen);
    } else if (levels_.size() == 4 && sheet_ >= 0) {
      addMissingRows(level.seen);
    }
    ok = out_.EndObject();
    leave();
    return ok;
  }
  bool StartArray() {
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    if (skipNext_) {
      skipNext_ = false;
      skip_ = 1;
      return true;
    }
    enter(false);
    return out_.StartArray();
  }
  bool EndArray(rapidjson::SizeType) {
    if (skip_ > 0) {
      --skip_;
      return true;
    }
    leave();
    return out_.EndArray();
  }

 private:
  struct Level {
    bool object = false;
    std::string key;
    int index = -1;   // the level's own key in its parent, as a number where it is one
    bool computed = false;
    std::set<int> seen;  // cellData and row objects: the indices met
  };

  template <typename F>
  bool scalar(F&& write) {
    if (skip_ > 0) return true;
    if (skipNext_) {
      skipNext_ = false;
      return true;
    }
    return write();
  }

  static int indexOf(const std::string& key) {
    if (key.empty() || key.size() > 8) return -1;
    int n = 0;
    for (char c : key) {
      if (c < '0' || c > '9') return -1;
      n = n * 10 + (c - '0');
    }
    return n;
  }

  void enter(bool object) {
    Level level;
    level.object = object;
    if (!levels_.empty() && levels_.back().object) {
      const std::string& key = levels_.back().key;
      level.index = indexOf(key);
      const std::size_t depth = levels_.size() + 1;  // of the new level
      if (depth == 3 && levels_[0].key == "sheets") {
        const auto found = sheetById_.find(key);
        sheetCandidate_ = found == sheetById_.end() ? -1 : found->second;
      } else if (depth == 4 && levels_[0].key == "sheets" && key == "cellData") {
        sheet_ = sheetCandidate_;
      } else if (depth == 5 && sheet_ >= 0) {
        row_ = level.index;
        if (row_ >= 0) levels_.back().seen.insert(row_);
      } else if (depth == 6 && sheet_ >= 0 && row_ >= 0 && level.index >= 0) {
        levels_.back().seen.insert(level.index);
        const CellSlot* slot = slotAt(store_, sheet_, row_, level.index);
        level.computed = slot && isComputed(*slot);
      }
    }
    levels_.push_back(std::move(level));
  }

  void leave() {
    const std::size_t depth = levels_.size();
    levels_.pop_back();
    if (depth == 4) sheet_ = -1;
    if (depth == 5) row_ = -1;
  }

  void addMissingCells(int row, const std::set<int>& seen) {
    const SheetCells& cells = store_.sheets[static_cast<std::size_t>(sheet_)];
    for (std::size_t column = 0; column < cells.columns.size(); ++column) {
      const CellSlot* found = cells.columns[column].find(row);
      if (!found) continue;
      const CellSlot& slot = *found;
      if (!isComputed(slot) || slot.kind == ValueKind::Blank || seen.count(static_cast<int>(column))) continue;
      const std::string key = std::to_string(column);
      out_.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
      out_.StartObject();
      writeValue(out_, store_, slot);
      out_.EndObject();
    }
  }

  void addMissingRows(const std::set<int>& seen) {
    const SheetCells& cells = store_.sheets[static_cast<std::size_t>(sheet_)];
    std::set<int> rows;
    for (const ColumnSlots& column : cells.columns) {
      column.forEach([&](int row, const CellSlot& slot) {
        if (isComputed(slot) && slot.kind != ValueKind::Blank && !seen.count(row)) rows.insert(row);
      });
    }
    for (int row : rows) {
      const std::string key = std::to_string(row);
      out_.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
      out_.StartObject();
      addMissingCells(row, {});
      out_.EndObject();
    }
  }

  Writer& out_;
  const Store& store_;
  std::unordered_map<std::string, int> sheetById_;
  std::vector<Level> levels_;
  int sheetCandidate_ = -1;
  int sheet_ = -1;
  int row_ = -1;
  int skip_ = 0;
  bool skipNext_ = false;
};

}  // namespace

std::string writeValuesIntoSnapshot(std::string_view json, const Store& store) {
  rapidjson::StringBuffer buffer;
  buffer.Reserve(json.size() + json.size() / 8 + 64);
  Writer out(buffer);
  Rewriter rewriter(out, store);
  rapidjson::MemoryStream stream(json.data(), json.size());
  rapidjson::Reader reader;
  const rapidjson::ParseResult result =
      reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(stream, rewriter);
  if (result.IsError()) {
    throw EngineError(std::string("calculation: the snapshot is not valid JSON: ") + rapidjson::GetParseError_En(result.Code()) +
                      " (at byte " + std::to_string(result.Offset()) + ")");
  }
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string cellValuesJson(const Store& store, const std::vector<CellPosition>& cells) {
  rapidjson::StringBuffer buffer;
  Writer out(buffer);
  out.StartArray();
  for (const CellPosition& at : cells) {
    if (at.sheet < 0 || at.sheet >= static_cast<int>(store.sheets.size())) continue;
    const std::string& id = store.sheets[static_cast<std::size_t>(at.sheet)].id;
    out.StartObject();
    out.Key("sheet");
    out.String(id.data(), static_cast<rapidjson::SizeType>(id.size()));
    out.Key("row");
    out.Int(at.row);
    out.Key("column");
    out.Int(at.column);
    if (const CellSlot* slot = slotAt(store, at.sheet, at.row, at.column)) {
      writeValue(out, store, *slot);
      if (const std::optional<std::string> pattern = resultFormat(store, at.sheet, at.row, at.column)) {
        out.Key("pattern");
        out.String(pattern->data(), static_cast<rapidjson::SizeType>(pattern->size()));
      }
      // An anchor's spill area, for the page to keep beside the cells and to save.
      if (const auto spill = spillOf(store, *slot)) {
        out.Key("spill");
        out.StartArray();
        out.Int(spill->first);
        out.Int(spill->second);
        out.EndArray();
      }
    } else {
      out.Key("v");
      out.Null();
    }
    out.EndObject();
  }
  out.EndArray();
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace tovals::calc::workbook
