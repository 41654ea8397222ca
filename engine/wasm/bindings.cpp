// The engine's entry points for the page. Every function catches its own failures: an exception
// that reached JavaScript would be an opaque number, so errors travel as {ok:false, error}.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <malloc.h>
#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "calc/workbook/calc_commands.h"
#include "calc/workbook/calc_workbook.h"
#include "tovals/api/zip_api.h"
#include "tovals/csv/csv.h"
#include "tovals/docx/docx.h"
#include "tovals/error.h"
#include "tovals/package/crc32.h"
#include "tovals/version.h"
#include "tovals/xlsx/xlsx.h"
#include "xlsx/read/import_options.h"
#include "xlsx/write/part_compression.h"

namespace {

using emscripten::val;

bool isBytes(const val& value) { return value.instanceof(val::global("Uint8Array")); }

// The caller's bytes copied into the heap once, through TypedArray.prototype.set, into memory that is
// not zeroed first (zeroing a large file's worth of fresh pages showed in the profile).
struct JsBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    operator std::span<const std::uint8_t>() const { return {data.get(), size}; }
};

JsBytes bytesFromJs(const val& array) {
    JsBytes bytes;
    bytes.size = array["length"].as<std::size_t>();
    bytes.data.reset(new std::uint8_t[bytes.size == 0 ? 1 : bytes.size]);
    val(emscripten::typed_memory_view(bytes.size, bytes.data.get())).call<void>("set", array);
    return bytes;
}

// Room for `size` bytes that the caller overwrites at once: libc++ (the only library of this build)
// can skip the zero-fill of resize.
void resizeForOverwrite(std::string& text, std::size_t size) { text.__resize_default_init(size); }

const char* const kNotBytes = R"({"ok":false,"error":"expected the archive as a Uint8Array"})";

// A JS-owned copy, so the result survives heap growth and later calls.
val bytesToJs(const std::vector<std::uint8_t>& bytes) {
    return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

std::string engineVersion() { return tovals::kEngineVersion; }

// The threads that compress a save's large parts: 1 in the module without threads.
unsigned engineThreads() { return tovals::xlsxwrite::compressionThreads(); }

std::uint32_t crc32(const val& bytes) {
    // A wrong argument is the caller's bug: report it as JavaScript does.
    if (!isBytes(bytes)) val::global("TypeError").new_(std::string("crc32: expected a Uint8Array")).throw_();
    try {
        return tovals::crc32(bytesFromJs(bytes));
    } catch (...) {
        return 0;
    }
}

std::string zipListEntries(const val& bytes) {
    if (!isBytes(bytes)) return kNotBytes;
    try {
        return tovals::zipListEntriesJson(bytesFromJs(bytes));
    } catch (...) {
        return R"({"ok":false,"error":"out of memory"})";
    }
}

std::string zipReadText(const val& bytes, const std::string& name) {
    if (!isBytes(bytes)) return kNotBytes;
    try {
        return tovals::zipReadTextJson(bytesFromJs(bytes), name);
    } catch (...) {
        return R"({"ok":false,"error":"out of memory"})";
    }
}

val zipBuild(const std::string& entriesJson) {
    val result = val::object();
    try {
        tovals::BytesResult built = tovals::zipBuildFromJson(entriesJson);
        result.set("ok", built.ok);
        if (built.ok) result.set("value", bytesToJs(built.value));
        else result.set("error", built.error);
    } catch (...) {
        result.set("ok", false);
        result.set("error", std::string("out of memory"));
    }
    return result;
}

// Text crosses the boundary through the platform's own UTF-8 codec: embind's std::string conversion walks
// every byte in script (for a 50 MB snapshot that was a third of the whole import).
#ifndef __EMSCRIPTEN_PTHREADS__

val heapText(std::string_view text) { return val(emscripten::typed_memory_view(text.size(), text.data())); }

val textToJs(std::string_view text) {
    static const val decoder = val::global("TextDecoder").new_();
    return decoder.call<val>("decode", heapText(text));
}

// The snapshot as JSON text: encoded straight into the heap, a first pass sized for ASCII, grown only
// when the text holds other characters.
void stringToHeap(const val& value, std::string& out) {
    static const val encoder = val::global("TextEncoder").new_();
    const std::size_t units = value["length"].as<std::size_t>();
    std::size_t written = 0;
    val rest = value;
    std::size_t restUnits = units;
    resizeForOverwrite(out, units);
    while (restUnits > 0) {
        const val view = val(emscripten::typed_memory_view(out.size() - written, reinterpret_cast<unsigned char*>(out.data() + written)));
        const val progress = encoder.call<val>("encodeInto", rest, view);
        const std::size_t read = progress["read"].as<std::size_t>();
        written += progress["written"].as<std::size_t>();
        if (read >= restUnits) break;
        // At most 3 bytes per remaining UTF-16 unit.
        rest = rest.call<val>("substring", read);
        restUnits -= read;
        out.resize(written + restUnits * 3);
    }
    out.resize(written);
}

#else

// The heap is shared memory here, which the platform's codecs refuse to read or write: text crosses
// through an unshared buffer a piece at a time, so no second whole copy is made.
constexpr std::size_t kTextPiece = std::size_t{1} << 20;

val heapText(std::string_view text) {
    return val(emscripten::typed_memory_view(text.size(), text.data())).call<val>("slice");
}

// Text handed out in pieces, decoded as it arrives and joined into one string at the end, so the heap
// never holds it whole. A character cut at a piece's end waits for the rest of it, so each decode sees
// whole characters: the codec's streaming mode is several times slower.
class JsTextBuilder {
public:
    void append(std::string_view piece) {
        if (!carry_.empty()) {
            const std::size_t take = std::min(characterLength(carry_[0]) - carry_.size(), piece.size());
            carry_.append(piece.substr(0, take));
            piece.remove_prefix(take);
            if (carry_.size() < characterLength(carry_[0])) return;
            decode(carry_);
            carry_.clear();
        }
        const std::size_t whole = wholeCharacters(piece);
        decode(piece.substr(0, whole));
        carry_.assign(piece.substr(whole));
    }

    val finish() {
        decode(carry_);  // a character cut short at the very end decodes as a whole decode would
        carry_.clear();
        return pieces_.call<val>("join", std::string());
    }

private:
    static std::size_t characterLength(char leadByte) {
        const auto lead = static_cast<unsigned char>(leadByte);
        return lead >= 0xF0 && lead <= 0xF7 ? 4 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xC0 && lead <= 0xDF ? 2 : 1;
    }

    // The longest prefix that does not end inside a character.
    static std::size_t wholeCharacters(std::string_view text) {
        std::size_t continuation = 0;
        while (continuation < 3 && continuation < text.size() &&
               (static_cast<unsigned char>(text[text.size() - 1 - continuation]) & 0xC0) == 0x80) {
            ++continuation;
        }
        if (continuation == text.size()) return text.size();
        const std::size_t lead = text.size() - 1 - continuation;
        return characterLength(text[lead]) > continuation + 1 ? lead : text.size();
    }

    void decode(std::string_view text) {
        if (!text.empty()) pieces_.call<void>("push", decoder_.call<val>("decode", heapText(text)));
    }

    val decoder_ = val::global("TextDecoder").new_();
    val pieces_ = val::array();
    std::string carry_;
};

val textToJs(std::string_view text) {
    JsTextBuilder builder;
    for (std::size_t at = 0; at < text.size(); at += kTextPiece) builder.append(text.substr(at, kTextPiece));
    return builder.finish();
}

void stringToHeap(const val& value, std::string& out) {
    static const val encoder = val::global("TextEncoder").new_();
    static const val scratch = val::global("Uint8Array").new_(kTextPiece);
    const std::size_t units = value["length"].as<std::size_t>();
    // At most 3 bytes per UTF-16 unit, so a piece always fits the scratch buffer.
    constexpr std::size_t kPieceUnits = kTextPiece / 3;
    resizeForOverwrite(out, units + kTextPiece);
    std::size_t written = 0;
    for (std::size_t at = 0; at < units;) {
        std::size_t end = std::min(units, at + kPieceUnits);
        // Never split a surrogate pair: each half alone would be encoded as U+FFFD.
        if (end < units) {
            const unsigned unit = value.call<unsigned>("charCodeAt", end - 1);
            if (unit >= 0xD800 && unit <= 0xDBFF) --end;
        }
        const val progress = encoder.call<val>("encodeInto", value.call<val>("substring", at, end), scratch);
        const std::size_t bytes = progress["written"].as<std::size_t>();
        if (out.size() < written + kTextPiece) resizeForOverwrite(out, out.size() + out.size() / 2 + kTextPiece);
        val(emscripten::typed_memory_view(bytes, reinterpret_cast<unsigned char*>(out.data() + written)))
            .call<void>("set", scratch.call<val>("subarray", 0, bytes));
        written += bytes;
        at = end;
    }
    out.resize(written);
}

#endif


// The snapshot as JSON text or as its UTF-8 bytes; nothing when it is neither.
bool textFromJs(const val& value, std::string& out) {
    if (value.isString()) {
        stringToHeap(value, out);
        return true;
    }
    if (!isBytes(value)) return false;
    resizeForOverwrite(out, value["length"].as<std::size_t>());
    val(emscripten::typed_memory_view(out.size(), out.data())).call<void>("set", value);
    return true;
}

val failure(const std::string& message) {
    val result = val::object();
    result.set("ok", false);
    result.set("error", message);
    return result;
}

// {ok: true, value: snapshot JSON text} or {ok: false, error}, for either reader.
template <typename Reader>
val importWith(Reader read, const val& bytes, const std::string& fileName, const char* name, const char* what) {
    const std::string prefix = std::string(name) + ": ";
    if (!isBytes(bytes)) return failure(prefix + "expected the " + what + " as a Uint8Array");
    try {
        const val json = read(bytesFromJs(bytes), fileName);
        val result = val::object();
        result.set("ok", true);
        result.set("value", json);
        return result;
    } catch (const tovals::EngineError& e) {
        return failure(e.what());
    } catch (const std::bad_alloc&) {
        return failure(prefix + "not enough memory to read this " + what);
    } catch (const std::exception& e) {
        return failure(prefix + e.what());
    } catch (...) {
        return failure(prefix + "unexpected failure");
    }
}

val importXlsxAs(const val& bytes, const std::string& fileName, const tovals::xlsxread::ImportOptions& options,
                 const char* name) {
    const auto read = [&options](std::span<const std::uint8_t> data, const std::string& file) {
#ifdef __EMSCRIPTEN_PTHREADS__
        // Shared memory cannot be decoded in place: pieces save a whole copy of the text.
        JsTextBuilder text;
        const std::function<void(std::string_view)> emit = [&](std::string_view piece) { text.append(piece); };
        tovals::xlsxread::importXlsxWith(data, file, options, &emit);
        return text.finish();
#else
        // Measured: one decode of the whole text beats joining decoded pieces.
        return textToJs(tovals::xlsxread::importXlsxWith(data, file, options, nullptr));
#endif
    };
    return importWith(read, bytes, fileName, name, "workbook");
}

val importXlsx(const val& bytes, const std::string& fileName) {
    return importXlsxAs(bytes, fileName, tovals::xlsxread::ImportOptions{}, "importXlsx");
}

// The window's form: filled-down formulas as its grid's groups.
val importXlsxForGrid(const val& bytes, const std::string& fileName) {
    tovals::xlsxread::ImportOptions options;
    options.groupFormulas = true;
    return importXlsxAs(bytes, fileName, options, "importXlsx");
}

val importDocx(const val& bytes, const std::string& fileName) {
    const auto read = [](std::span<const std::uint8_t> data, const std::string& name) {
        return textToJs(tovals::importDocx(data, name));
    };
    return importWith(read, bytes, fileName, "importDocx", "document");
}

// {ok: true, value: Uint8Array of the .xlsx file} or {ok: false, error}; the snapshot is JSON text or its
// UTF-8 bytes.
val buildXlsx(const val& snapshot) {
    try {
        std::string jsonText;
        if (!textFromJs(snapshot, jsonText)) return failure("buildXlsx: expected the snapshot as JSON text");
        const std::vector<std::uint8_t> bytes = tovals::buildXlsx(jsonText);
        jsonText = std::string();
        val result = val::object();
        result.set("ok", true);
        result.set("value", bytesToJs(bytes));
        return result;
    } catch (const tovals::EngineError& e) {
        return failure(e.what());
    } catch (const std::bad_alloc&) {
        return failure("buildXlsx: not enough memory to write this workbook");
    } catch (const std::exception& e) {
        return failure(std::string("buildXlsx: ") + e.what());
    } catch (...) {
        return failure("buildXlsx: unexpected failure");
    }
}

// Delimited text. Each answers {ok, value | error}; the options are the dialog's JSON records.
template <typename Work>
val textCall(const char* name, Work work) {
    const std::string prefix = std::string(name) + ": ";
    try {
        return work();
    } catch (const tovals::EngineError& e) {
        return failure(e.what());
    } catch (const std::bad_alloc&) {
        return failure(prefix + "not enough memory for this file");
    } catch (const std::exception& e) {
        return failure(prefix + e.what());
    } catch (...) {
        return failure(prefix + "unexpected failure");
    }
}

// ---- the calculation: workbooks held by number, each loaded once from its snapshot and then edited.

std::map<int, std::unique_ptr<tovals::calc::workbook::CalcWorkbook>>& calcBooks() {
    static std::map<int, std::unique_ptr<tovals::calc::workbook::CalcWorkbook>> books;
    return books;
}

template <typename Work>
val calcCall(const char* name, Work work) {
    const std::string prefix = std::string(name) + ": ";
    try {
        val result = val::object();
        result.set("ok", true);
        result.set("value", work());
        return result;
    } catch (const tovals::EngineError& e) {
        return failure(prefix + e.what());
    } catch (const std::bad_alloc&) {
        return failure(prefix + "not enough memory for this workbook's calculation");
    } catch (const std::exception& e) {
        return failure(prefix + e.what());
    } catch (...) {
        return failure(prefix + "unexpected failure");
    }
}

val success(const val& value) {
    val result = val::object();
    result.set("ok", true);
    result.set("value", value);
    return result;
}

// value: {snapshot: JSON text, report: JSON text of what was left out or repaired}.
val importCsv(const val& bytes, const std::string& fileName, const std::string& optionsJson) {
    if (!isBytes(bytes)) return failure("importCsv: expected the file as a Uint8Array");
    return textCall("importCsv", [&] {
        const tovals::csv::ReadOptions options = tovals::csv::readOptionsFromJson(optionsJson);
        tovals::csv::ReadReport report;
        const std::string snapshot = tovals::csv::importCsv(bytesFromJs(bytes), fileName, options, &report);
        val value = val::object();
        value.set("snapshot", textToJs(snapshot));
        value.set("report", textToJs(tovals::csv::reportJson(report)));
        return success(value);
    });
}

// value: the preview record's JSON text.
val previewCsv(const val& bytes, const std::string& optionsJson, unsigned maxRows) {
    if (!isBytes(bytes)) return failure("previewCsv: expected the file as a Uint8Array");
    return textCall("previewCsv", [&] {
        const tovals::csv::ReadOptions options = tovals::csv::readOptionsFromJson(optionsJson);
        return success(textToJs(tovals::csv::previewCsv(bytesFromJs(bytes), options, maxRows)));
    });
}

// value: the file's bytes; the snapshot is JSON text or its UTF-8 bytes.
val buildCsv(const val& snapshot, const std::string& optionsJson) {
    return textCall("buildCsv", [&] {
        std::string jsonText;
        if (!textFromJs(snapshot, jsonText)) return failure("buildCsv: expected the snapshot as JSON text");
        const std::string text = tovals::csv::buildCsv(jsonText, tovals::csv::writeOptionsFromJson(optionsJson));
        return success(val::global("Uint8Array").new_(emscripten::typed_memory_view(text.size(), reinterpret_cast<const std::uint8_t*>(text.data()))));
    });
}

// {ok, value: {book, changed}}: the workbook's number and the cells computed at load (JSON text of
// [{sheet, row, column, v, t}]), or {ok: false, error}.
val calcOpen(const val& snapshot) {
    return calcCall("calcOpen", [&snapshot] {
        std::string jsonText;
        if (!textFromJs(snapshot, jsonText)) throw tovals::EngineError("expected the snapshot as JSON text");
        static int next = 0;
        auto book = std::make_unique<tovals::calc::workbook::CalcWorkbook>(jsonText);
        jsonText = std::string();
        const std::string changed = book->valuesJson(book->loadChanges());
        const int id = ++next;
        calcBooks()[id] = std::move(book);
        val opened = val::object();
        opened.set("book", id);
        opened.set("changed", textToJs(changed));
        return opened;
    });
}

// {ok, value: JSON text {changed, warnings}} after the edits (a JSON list, see calc_commands.h).
val calcApply(int book, const val& edits) {
    return calcCall("calcApply", [book, &edits] {
        const auto found = calcBooks().find(book);
        if (found == calcBooks().end()) throw tovals::EngineError("no such workbook");
        std::string jsonText;
        if (!textFromJs(edits, jsonText)) throw tovals::EngineError("expected the edits as JSON text");
        return textToJs(tovals::calc::workbook::applyEditsJson(*found->second, jsonText));
    });
}

// {ok, value: JSON text [{sheet, row, column, v, t}]}: the values of the cells asked for, by sheet id
// and position (a formula placed again with its old value is no change, but the grid may have dropped
// that value when it moved the cell).
val calcValues(int book, const val& sheets, const val& rows, const val& columns) {
    return calcCall("calcValues", [book, &sheets, &rows, &columns] {
        const auto found = calcBooks().find(book);
        if (found == calcBooks().end()) throw tovals::EngineError("no such workbook");
        const std::vector<std::string> ids = emscripten::vecFromJSArray<std::string>(sheets);
        const std::vector<int> rowList = emscripten::vecFromJSArray<int>(rows);
        const std::vector<int> columnList = emscripten::vecFromJSArray<int>(columns);
        if (rowList.size() != ids.size() || columnList.size() != ids.size()) throw tovals::EngineError("the lists differ in length");
        const auto& known = found->second->store().sheets;
        std::vector<tovals::calc::CellPosition> cells;
        cells.reserve(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            for (std::size_t sheet = 0; sheet < known.size(); ++sheet) {
                if (known[sheet].id != ids[i]) continue;
                cells.push_back({static_cast<int>(sheet), rowList[i], columnList[i]});
                break;
            }
        }
        return textToJs(found->second->valuesJson(cells));
    });
}

bool calcClose(int book) { return calcBooks().erase(book) > 0; }

// {heap, used}: the worker's WebAssembly memory and the bytes of it in use, for the benchmark's figure
// of what the calculation holds.
val calcMemory() {
    val memory = val::object();
    memory.set("heap", static_cast<double>(__builtin_wasm_memory_size(0)) * 65536.0);
    memory.set("used", static_cast<double>(mallinfo().uordblks));
    return success(memory);
}

}  // namespace

EMSCRIPTEN_BINDINGS(tovals_engine) {
    emscripten::function("engineVersion", &engineVersion);
    emscripten::function("engineThreads", &engineThreads);
    emscripten::function("crc32", &crc32);
    emscripten::function("zipListEntries", &zipListEntries);
    emscripten::function("zipReadText", &zipReadText);
    emscripten::function("zipBuild", &zipBuild);
    emscripten::function("importXlsx", &importXlsx);
    emscripten::function("importXlsxForGrid", &importXlsxForGrid);
    emscripten::function("importDocx", &importDocx);
    emscripten::function("buildXlsx", &buildXlsx);
    emscripten::function("importCsv", &importCsv);
    emscripten::function("previewCsv", &previewCsv);
    emscripten::function("buildCsv", &buildCsv);
    emscripten::function("calcOpen", &calcOpen);
    emscripten::function("calcApply", &calcApply);
    emscripten::function("calcValues", &calcValues);
    emscripten::function("calcClose", &calcClose);
    emscripten::function("calcMemory", &calcMemory);
}
