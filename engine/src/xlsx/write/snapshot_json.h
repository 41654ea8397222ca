#pragma once
// The snapshot as the writer sees it: a rapidjson DOM and tolerant accessors. Every field of the
// snapshot may be missing or of the wrong type; the accessors answer "nothing" instead of failing.
#include <rapidjson/document.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace tovals::xlsxwrite {

// The DOM's memory: 8 MiB chunks, each backed by large pages where the system allows, since the
// DOM of a large workbook is a few hundred MB and faulting it in 4 KiB pages cost about a third of
// the parse.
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

// A parsed snapshot and the pool its values live in.
struct SnapshotDom {
    JsonAllocator pool{kSnapshotChunkBytes};
    JsonDocument doc{&pool};
};

// The format's limits: indexes at or beyond these are left out of the package.
inline constexpr long long kMaxRows = 1048576;
inline constexpr long long kMaxColumns = 16384;

// Parses the snapshot text. Throws EngineError "buildXlsx: snapshot is not valid JSON: <reason> at
// offset N". Lone UTF-16 surrogate escapes (which page scripts can produce) become U+FFFD.
void parseSnapshotJson(JsonDocument& doc, std::string_view json);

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
