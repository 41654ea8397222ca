// The engine's entry points for the page. Every function catches its own failures: an exception
// that reached JavaScript would be an opaque number, so errors travel as {ok:false, error}.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "tovals/api/zip_api.h"
#include "tovals/docx/docx.h"
#include "tovals/error.h"
#include "tovals/package/crc32.h"
#include "tovals/version.h"
#include "tovals/xlsx/xlsx.h"

namespace {

using emscripten::val;

bool isBytes(const val& value) { return value.instanceof(val::global("Uint8Array")); }

// One copy from the JS array into the heap, through TypedArray.prototype.set.
std::vector<std::uint8_t> bytesFromJs(const val& array) {
    return emscripten::convertJSArrayToNumberVector<std::uint8_t>(array);
}

const char* const kNotBytes = R"({"ok":false,"error":"expected the archive as a Uint8Array"})";

// A JS-owned copy, so the result survives heap growth and later calls.
val bytesToJs(const std::vector<std::uint8_t>& bytes) {
    return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

std::string engineVersion() { return tovals::kEngineVersion; }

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
        const std::string json = read(bytesFromJs(bytes), fileName);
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

val importXlsx(const val& bytes, const std::string& fileName) {
    return importWith([](auto data, const std::string& name) { return tovals::importXlsx(data, name); }, bytes, fileName,
                      "importXlsx", "workbook");
}

val importDocx(const val& bytes, const std::string& fileName) {
    return importWith([](auto data, const std::string& name) { return tovals::importDocx(data, name); }, bytes, fileName,
                      "importDocx", "document");
}

// {ok: true, value: Uint8Array of the .xlsx file} or {ok: false, error}.
val buildXlsx(const std::string& jsonText) {
    try {
        const std::vector<std::uint8_t> bytes = tovals::buildXlsx(jsonText);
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

}  // namespace

EMSCRIPTEN_BINDINGS(tovals_engine) {
    emscripten::function("engineVersion", &engineVersion);
    emscripten::function("crc32", &crc32);
    emscripten::function("zipListEntries", &zipListEntries);
    emscripten::function("zipReadText", &zipReadText);
    emscripten::function("zipBuild", &zipBuild);
    emscripten::function("importXlsx", &importXlsx);
    emscripten::function("importDocx", &importDocx);
    emscripten::function("buildXlsx", &buildXlsx);
}
