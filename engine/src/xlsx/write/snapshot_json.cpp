#include "xlsx/write/snapshot_json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "package/huge_pages.h"
#include "tovals/error.h"
#include "tovals/text/number_text.h"

namespace tovals::xlsxwrite {
namespace {

// The code unit of a "\uXXXX" escape starting at text[i], or -1.
int escapedUnit(std::string_view text, std::size_t i) {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int h = hexDigitValue(text[k]);
        if (h < 0) return -1;
        unit = unit * 16 + h;
    }
    return unit;
}

// JSON.stringify writes a lone surrogate as its escape; the parser refuses a lone high surrogate and
// would turn a lone low one into bytes that are not UTF-8. Both become "\uFFFD" (same length), and
// the text is copied only when it holds one. Backslashes occur only inside strings, so a plain scan
// that steps over each escape sees every escape exactly once.
std::string withLoneSurrogatesReplaced(std::string_view json, bool& changed) {
    std::string patched;
    changed = false;
    for (std::size_t i = json.find('\\'); i != std::string_view::npos; i = json.find('\\', i)) {
        const int unit = escapedUnit(json, i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            i += 2;
            continue;
        }
        if (unit <= 0xDBFF) {
            const int next = escapedUnit(json, i + 6);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                i += 12;
                continue;
            }
        }
        if (!changed) {
            patched.assign(json);
            changed = true;
        }
        patched.replace(i, 6, "\\uFFFD");
        i += 6;
    }
    return patched;
}

}  // namespace

void* SnapshotChunkAllocator::Malloc(std::size_t size) {
    if (size == 0) return nullptr;
    void* block = std::malloc(size);
    if (block && size >= kSnapshotChunkBytes / 2) adviseHugePages(block, size);
    return block;
}

void* SnapshotChunkAllocator::Realloc(void* block, std::size_t, std::size_t newSize) {
    if (newSize == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, newSize);
}

void SnapshotChunkAllocator::Free(void* block) { std::free(block); }

namespace {

// Iterative: deeply nested input must not exhaust the stack. Full precision: numbers are written back in
// their shortest round-trip form, so they must be read exactly.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;

[[noreturn]] void throwParseError(rapidjson::ParseErrorCode code, std::size_t offset) {
    std::string reason = rapidjson::GetParseError_En(code);
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    throw EngineError("buildXlsx: snapshot is not valid JSON: " + reason + " at offset " + std::to_string(offset));
}

// What one cell record of `cellData` contributes to the extent, decided from the parse events with the
// rules of the writer's cell fields (the last of a repeated field counts): a formula text, a style
// reference (non-empty text or an object), or a value that is neither null nor empty text.
struct CellFieldState {
    bool value = false, style = false, formula = false;
    bool contributes() const { return value || style || formula; }
};

enum class CellField { Other, Value, Style, Formula };

using SnapshotStream = rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream>;

// Builds the tree of the snapshot from the parser's events, except the contents of each sheet's
// `cellData`: those are followed just far enough to record every row's text span, the cells' extent
// and count. The tree receives an empty object in their place.
class SnapshotFilter {
public:
    SnapshotFilter(JsonDocument& doc, SnapshotDom& dom, SnapshotStream& stream, std::string_view text)
        : doc_(doc), dom_(dom), stream_(stream), text_(text) {}

    bool Null() { return cells_ ? cellScalar(false, 0, false) : doc_.Null(); }
    bool Bool(bool b) { return cells_ ? cellScalar(true, 0, false) : doc_.Bool(b); }
    bool Int(int i) { return cells_ ? cellScalar(true, 0, false) : doc_.Int(i); }
    bool Uint(unsigned u) { return cells_ ? cellScalar(true, 0, false) : doc_.Uint(u); }
    bool Int64(std::int64_t i) { return cells_ ? cellScalar(true, 0, false) : doc_.Int64(i); }
    bool Uint64(std::uint64_t u) { return cells_ ? cellScalar(true, 0, false) : doc_.Uint64(u); }
    bool Double(double d) { return cells_ ? cellScalar(true, 0, false) : doc_.Double(d); }
    bool RawNumber(const char* str, rapidjson::SizeType length, bool copy) {
        return cells_ ? cellScalar(true, 0, false) : doc_.RawNumber(str, length, copy);
    }
    bool String(const char* str, rapidjson::SizeType length, bool copy) {
        return cells_ ? cellScalar(true, length, true) : doc_.String(str, length, copy);
    }

    bool Key(const char* str, rapidjson::SizeType length, bool copy) {
        const std::string_view key(str, length);
        if (cells_) {
            cellKey(key);
            return true;
        }
        if (depth_ == 1) rootKey_.assign(key);
        else if (depth_ == 2 && sheetsOpen_) ++sheetIndex_;
        else if (depth_ == 3 && sheetOpen_) {
            // The first `cellData` of the sheet, as `member` finds it; only an object has rows.
            cellDataNext_ = !cellDataTaken_ && key == "cellData";
            cellDataTaken_ = cellDataTaken_ || cellDataNext_;
        }
        return doc_.Key(str, length, copy);
    }

    bool StartObject() {
        if (cells_) {
            cellStartObject();
            return true;
        }
        const int opening = depth_ + 1;
        if (opening == 2 && !sheetsSeen_ && rootKey_ == "sheets") {
            sheetsSeen_ = sheetsOpen_ = true;
        } else if (opening == 3 && sheetsOpen_) {
            sheetOpen_ = true;
            cellDataTaken_ = cellDataNext_ = false;
        } else if (opening == 4 && sheetOpen_ && cellDataNext_) {
            cells_ = &dom_.cells[static_cast<std::size_t>(sheetIndex_)];
            level_ = 0;
        }
        depth_ = opening;
        return doc_.StartObject();
    }

    bool EndObject(rapidjson::SizeType count) {
        if (cells_) {
            if (level_ > 0) {
                cellEndObject();
                return true;
            }
            cells_ = nullptr;  // the end of `cellData` itself
            count = 0;
        }
        if (depth_ == 3) sheetOpen_ = false;
        if (depth_ == 2) sheetsOpen_ = false;
        --depth_;
        return doc_.EndObject(count);
    }

    bool StartArray() {
        if (cells_) {
            cellStartArray();
            return true;
        }
        ++depth_;
        return doc_.StartArray();
    }

    bool EndArray(rapidjson::SizeType count) {
        if (cells_) {
            --level_;
            return true;
        }
        --depth_;
        return doc_.EndArray(count);
    }

private:
    // Levels inside `cellData`: 0 its members (rows), 1 a row's members (cells), 2 a cell's fields,
    // 3 and deeper the insides of a field value.
    void cellKey(std::string_view key) {
        if (level_ == 0) {
            const auto row = indexKey(key, kMaxRows);
            row_ = row ? static_cast<std::int32_t>(*row) : -1;
        } else if (level_ == 1) {
            const auto column = indexKey(key, kMaxColumns);
            column_ = column ? *column : -1;
        } else if (level_ == 2) {
            if (key == "v") field_ = CellField::Value;
            else if (key == "s") field_ = CellField::Style;
            else if (key == "f") field_ = CellField::Formula;
            else field_ = CellField::Other;
        }
    }

    // A value that is not a container: `present` is false for null; text gives its length.
    bool cellScalar(bool present, std::size_t textLength, bool isText) {
        if (level_ == 1) {
            countCell();  // a cell record that is not an object has no fields
        } else if (level_ == 2) {
            switch (field_) {
                case CellField::Value: state_.value = present && (!isText || textLength > 0); break;
                case CellField::Style: state_.style = isText && textLength > 0; break;
                case CellField::Formula: state_.formula = isText; break;
                case CellField::Other: break;
            }
        }
        return true;
    }

    void cellStartObject() {
        if (level_ == 0) {
            rowBegin_ = openingAt('{');
        } else if (level_ == 1) {
            countCell();
            state_ = {};
        } else if (level_ == 2) {
            fieldContainer(true);
        }
        ++level_;
    }

    // A field holding an object or a list: a value either way, a style reference only as an object,
    // never a formula.
    void fieldContainer(bool isObject) {
        if (field_ == CellField::Value) state_.value = true;
        if (field_ == CellField::Style) state_.style = isObject;
        if (field_ == CellField::Formula) state_.formula = false;
    }

    void cellEndObject() {
        --level_;
        if (level_ == 0) {
            if (row_ >= 0) cells_->rows.push_back({row_, text_.substr(rowBegin_, closingAfter('}') - rowBegin_)});
        } else if (level_ == 1) {
            if (row_ >= 0 && column_ >= 0 && state_.contributes()) {
                cells_->extent.addRow(row_);
                cells_->extent.addColumn(column_);
            }
        }
    }

    void cellStartArray() {
        if (level_ == 0) {
            row_ = -1;  // a row that is not an object has no cells
        } else if (level_ == 1) {
            countCell();
        } else if (level_ == 2) {
            fieldContainer(false);
        }
        ++level_;
    }

    void countCell() {
        if (row_ >= 0 && column_ >= 0) ++cells_->cellCount;
    }

    // The parser reports a container's start with the stream at its bracket and its end at the closing
    // one; should it have stepped past either already, the bracket is the character before.
    std::size_t openingAt(char bracket) const {
        const std::size_t at = stream_.Tell();
        return at < text_.size() && text_[at] == bracket ? at : at - 1;
    }
    std::size_t closingAfter(char bracket) const {
        const std::size_t at = stream_.Tell();
        return at < text_.size() && text_[at] == bracket ? at + 1 : at;
    }

    JsonDocument& doc_;
    SnapshotDom& dom_;
    SnapshotStream& stream_;
    std::string_view text_;
    int depth_ = 0;
    bool sheetsSeen_ = false, sheetsOpen_ = false, sheetOpen_ = false, cellDataTaken_ = false, cellDataNext_ = false;
    std::string rootKey_;
    long long sheetIndex_ = -1;  // of the member of `sheets` being read
    SheetCells* cells_ = nullptr;  // while inside a recorded `cellData`
    int level_ = 0;
    std::int32_t row_ = -1;
    long long column_ = -1;
    std::size_t rowBegin_ = 0;
    CellField field_ = CellField::Other;
    CellFieldState state_;
};

}  // namespace

void Extent::addRow(long long row) {
    if (firstRow < 0 || row < firstRow) firstRow = row;
    if (row > lastRow) lastRow = row;
}

void Extent::addColumn(long long column) {
    if (firstColumn < 0 || column < firstColumn) firstColumn = column;
    if (column > lastColumn) lastColumn = column;
}

const SheetCells* SnapshotDom::cellsOf(const JsonValue* sheet) const {
    const JsonValue* sheets = member(&doc, "sheets");
    if (!sheet || !sheets || !sheets->IsObject()) return nullptr;
    std::size_t index = 0;
    for (auto it = sheets->MemberBegin(); it != sheets->MemberEnd(); ++it, ++index) {
        if (&it->value != sheet) continue;
        const auto found = cells.find(index);
        return found == cells.end() ? nullptr : &found->second;
    }
    return nullptr;
}

void parseSnapshotJson(SnapshotDom& dom, std::string_view json) {
    bool changed = false;
    dom.patchedText = withLoneSurrogatesReplaced(json, changed);
    const std::string_view text = changed ? std::string_view(dom.patchedText) : json;
    rapidjson::MemoryStream memory(text.data(), text.size());
    SnapshotStream stream(memory);  // steps over a byte-order mark
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>> reader;
    rapidjson::ParseResult result;
    auto generate = [&](JsonDocument& doc) {
        SnapshotFilter filter(doc, dom, stream, text);
        result = reader.Parse<kParseFlags>(stream, filter);
        return !result.IsError();
    };
    dom.doc.Populate(generate);
    if (result.IsError()) {
        dom.cells.clear();
        throwParseError(result.Code(), result.Offset());
    }
}

void parseRowJson(JsonDocument& doc, std::string_view rowText) {
    doc.Parse<kParseFlags>(rowText.data(), rowText.size());
    // The text was read once already as part of the whole snapshot.
    if (doc.HasParseError()) throwParseError(doc.GetParseError(), doc.GetErrorOffset());
}

const JsonValue* member(const JsonValue* object, std::string_view key) {
    if (!object || !object->IsObject()) return nullptr;
    for (auto it = object->MemberBegin(); it != object->MemberEnd(); ++it) {
        if (keyOf(it->name) == key) return &it->value;
    }
    return nullptr;
}

std::optional<std::string_view> textOf(const JsonValue* value) {
    if (!value || !value->IsString()) return std::nullopt;
    return std::string_view(value->GetString(), value->GetStringLength());
}

std::optional<double> numberOf(const JsonValue* value) {
    if (!value || !value->IsNumber()) return std::nullopt;
    const double number = value->GetDouble();
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

bool isTruthy(const JsonValue* value) {
    if (!value) return false;
    if (value->IsBool()) return value->GetBool();
    if (value->IsNumber()) {
        const double number = value->GetDouble();
        return number != 0 && !std::isnan(number);
    }
    if (value->IsString()) return value->GetStringLength() > 0;
    return value->IsObject() || value->IsArray();
}

bool isOn(const JsonValue* value) {
    if (!value) return false;
    if (value->IsBool()) return value->GetBool();
    return value->IsNumber() && value->GetDouble() == 1;
}

std::optional<long long> indexKey(std::string_view key, long long limit) {
    if (key.empty() || key.size() > 18 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    long long value = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value >= limit) return std::nullopt;
    return value;
}

}  // namespace tovals::xlsxwrite
