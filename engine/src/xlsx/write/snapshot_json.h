#pragma once
// The snapshot as the writer sees it: a rapidjson DOM and tolerant accessors. Every field of the
// snapshot may be missing or of the wrong type; the accessors answer "nothing" instead of failing.
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovals::xlsxwrite {

// The tree's memory: 8 MiB chunks, each backed by large pages where the system allows (a snapshot
// with many features still makes a large tree, and faulting it in 4 KiB pages was slow).
struct SnapshotChunkAllocator {
    static const bool kNeedFree = true;
    void* Malloc(std::size_t size);
    void* Realloc(void* block, std::size_t oldSize, std::size_t newSize);
    static void Free(void* block);
};
inline constexpr std::size_t kSnapshotChunkBytes = std::size_t{8} << 20;

using JsonAllocator = rapidjson::MemoryPoolAllocator<SnapshotChunkAllocator>;
using JsonValue = rapidjson::GenericValue<rapidjson::UTF8<>, JsonAllocator>;
using JsonDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, JsonAllocator, SnapshotChunkAllocator>;

// The cells of a sheet are not part of the tree: each row of its `cellData` stays JSON text and is
// parsed on its own while the sheet is written, so a large workbook is never held as a tree (that
// tree took three times the memory of the sheet XML written from it).
struct RowText {
    std::int32_t row = 0;
    std::string_view text;  // the row's record, `{...}`
};

// The rectangle that `<dimension>` reports.
struct Extent {
    long long firstRow = -1, lastRow = -1, firstColumn = -1, lastColumn = -1;
    void addRow(long long row);
    void addColumn(long long column);
};

// What the parse learnt of one sheet's `cellData`: its rows with an index key (within the format's
// limits) and an object value, in document order; the extent of the cells with a value, style or formula;
// and how many cells have an index key.
struct SheetCells {
    std::vector<RowText> rows;
    Extent extent;
    std::size_t cellCount = 0;
};

// A parsed snapshot: the tree of everything but the cells, the pool its values live in, and the cells'
// row texts by the position of their sheet in `sheets` (its first `cellData`, as `member` finds it).
struct SnapshotDom {
    JsonAllocator pool{kSnapshotChunkBytes};
    JsonDocument doc{&pool};
    std::string patchedText;  // the snapshot text when escapes had to be replaced; row texts point into it
    std::unordered_map<std::size_t, SheetCells> cells;

    // The cells of a sheet record of `doc`'s `sheets`; nullptr when it has none.
    const SheetCells* cellsOf(const JsonValue* sheet) const;
};

// The format's limits: indexes at or beyond these are left out of the package.
inline constexpr long long kMaxRows = 1048576;
inline constexpr long long kMaxColumns = 16384;

// Parses the snapshot text, which must outlive `dom` (row texts point into it). Throws EngineError
// "buildXlsx: snapshot is not valid JSON: <reason> at offset N". Lone UTF-16 surrogate escapes (which
// page scripts can produce) become U+FFFD.
void parseSnapshotJson(SnapshotDom& dom, std::string_view json);

// One row's text, as recorded by parseSnapshotJson, into `doc` (whose pool the caller clears per row).
void parseRowJson(JsonDocument& doc, std::string_view rowText);

// The member `key` of `object`, or nullptr when `object` is null, not an object or lacks it.
const JsonValue* member(const JsonValue* object, std::string_view key);

inline std::string_view keyOf(const JsonValue& name) { return {name.GetString(), name.GetStringLength()}; }

// The text of a string value; nothing for any other type.
std::optional<std::string_view> textOf(const JsonValue* value);
// A finite number; nothing for any other type.
std::optional<double> numberOf(const JsonValue* value);
// Truthiness as a page script sees it: false, 0, NaN, "", null and absence are false.
bool isTruthy(const JsonValue* value);
// A BooleanNumber that is on: the number 1 or true.
bool isOn(const JsonValue* value);

// A record key that is a decimal index ("0", "17"; no sign, no leading zero) below `limit`.
std::optional<long long> indexKey(std::string_view key, long long limit);

}  // namespace tovals::xlsxwrite
