#include "tovals/api/zip_api.h"

#include <nlohmann/json.hpp>

#include <exception>

#include "tovals/error.h"
#include "tovals/json/json_escape.h"
#include "tovals/package/zip_reader.h"
#include "tovals/package/zip_writer.h"
#include "tovals/text/utf8.h"

namespace tovals {
namespace {

std::string okJson(std::string_view valueJson) {
    std::string out;
    out.reserve(valueJson.size() + 20);
    out += "{\"ok\":true,\"value\":";
    out += valueJson;
    out += '}';
    return out;
}

std::string errorJson(std::string_view message) {
    std::string out = "{\"ok\":false,\"error\":";
    appendJsonString(out, toValidUtf8(std::string(message)));
    out += '}';
    return out;
}

// Runs `body` and turns any exception into the error JSON, so nothing escapes to JavaScript.
template <typename Body>
std::string guardedJson(Body&& body) {
    try {
        return okJson(body());
    } catch (const std::bad_alloc&) {
        return errorJson("out of memory");
    } catch (const std::exception& e) {
        return errorJson(e.what());
    } catch (...) {
        return errorJson("unexpected internal error");
    }
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the user needs the rest.
std::string jsonErrorText(const nlohmann::json::exception& e) {
    std::string_view text = e.what();
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find("] ");
        if (close != std::string_view::npos) text.remove_prefix(close + 2);
    }
    return std::string(text);
}

const std::string& requireText(const nlohmann::json& item, const char* key, std::size_t index) {
    const auto it = item.find(key);
    if (it == item.end() || !it->is_string()) {
        throw EngineError("zipBuild: entry " + std::to_string(index + 1) + " needs a text \"" + key + "\"");
    }
    return it->get_ref<const std::string&>();
}

}  // namespace

std::string zipListEntriesJson(std::span<const std::uint8_t> archive) {
    return guardedJson([&] {
        const ZipArchive zip = openZip(archive);
        std::string out = "[";
        for (const ZipEntryInfo& e : zip.entries) {
            if (out.size() > 1) out += ',';
            out += "{\"name\":";
            appendJsonString(out, toValidUtf8(e.name));
            out += ",\"method\":" + std::to_string(e.method);
            out += ",\"compressedSize\":" + std::to_string(e.compressedSize);
            out += ",\"size\":" + std::to_string(e.size);
            out += ",\"crc32\":" + std::to_string(e.crc32);
            out += '}';
        }
        out += ']';
        return out;
    });
}

std::string zipReadTextJson(std::span<const std::uint8_t> archive, std::string_view name) {
    return guardedJson([&] {
        const ZipArchive zip = openZip(archive);
        const std::optional<std::string> text = readPartText(zip, name);
        if (!text) return std::string("null");
        std::string out;
        appendJsonString(out, *text);
        return out;
    });
}

BytesResult zipBuildFromJson(std::string_view entriesJson) {
    BytesResult result;
    try {
        nlohmann::json parsed;
        try {
            parsed = nlohmann::json::parse(entriesJson);
        } catch (const nlohmann::json::exception& e) {
            throw EngineError("zipBuild: invalid JSON: " + jsonErrorText(e));
        }
        if (!parsed.is_array()) throw EngineError("zipBuild: expected a JSON array of entries");
        std::vector<ZipSource> sources;
        sources.reserve(parsed.size());
        for (std::size_t i = 0; i < parsed.size(); ++i) {
            const nlohmann::json& item = parsed[i];
            if (!item.is_object()) throw EngineError("zipBuild: entry " + std::to_string(i + 1) + " is not an object");
            const std::string& name = requireText(item, "name", i);
            const std::string& text = requireText(item, "text", i);
            sources.push_back({name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())});
        }
        result.value = buildZip(sources);
        result.ok = true;
    } catch (const std::bad_alloc&) {
        result.error = "out of memory";
    } catch (const std::exception& e) {
        result.error = e.what();
    } catch (...) {
        result.error = "unexpected internal error";
    }
    if (!result.ok) result.value.clear();
    return result;
}

}  // namespace tovals
