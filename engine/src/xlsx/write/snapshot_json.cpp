#include "xlsx/write/snapshot_json.h"

#include <rapidjson/error/en.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "package/huge_pages.h"
#include "tovals/error.h"

namespace tovals::xlsxwrite {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a "\uXXXX" escape starting at text[i], or -1.
int escapedUnit(std::string_view text, std::size_t i) {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int h = hexValue(text[k]);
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

void parseSnapshotJson(JsonDocument& doc, std::string_view json) {
    // Iterative: deeply nested input must not exhaust the stack. Full precision: numbers are
    // written back in their shortest round-trip form, so they must be read exactly.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;
    bool changed = false;
    const std::string patched = withLoneSurrogatesReplaced(json, changed);
    const std::string_view text = changed ? std::string_view(patched) : json;
    doc.Parse<kFlags>(text.data(), text.size());
    if (!doc.HasParseError()) return;
    std::string reason = rapidjson::GetParseError_En(doc.GetParseError());
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    throw EngineError("buildXlsx: snapshot is not valid JSON: " + reason + " at offset " +
                      std::to_string(doc.GetErrorOffset()));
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
