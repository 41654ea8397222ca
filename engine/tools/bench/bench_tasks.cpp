#include "bench_tasks.h"

#include <xlsxwriter.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <span>
#include <string_view>
#include <vector>

#include "bench_workbook.h"
#include "tovals/error.h"
#include "tovals/package/zip_reader.h"
#include "tovals/xlsx/xlsx.h"

namespace tovals::bench {
namespace {

using Json = nlohmann::json;

struct Figures {
    double seconds = 0;
    long peakKb = 0;
    long baseKb = 0;
    std::string note;
};

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw EngineError("cannot open " + path);
    const std::streamoff size = in.tellg();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size < 0 ? 0 : size));
    in.seekg(0);
    if (size < 0 || !in.read(reinterpret_cast<char*>(bytes.data()), size)) throw EngineError("cannot read " + path);
    return bytes;
}

std::string readText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void writeBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw EngineError("cannot write " + path);
}

void requirePath(const std::string& value, const char* option) {
    if (value.empty()) throw EngineError(std::string("missing ") + option);
}

// A "Vm...:" line of /proc/self/status, in kB; 0 when it cannot be read.
long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t keyLength = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, keyLength, key) == 0) return std::strtol(line.c_str() + keyLength, nullptr, 10);
    }
    return 0;
}

// Resets the high-water mark to the current size, so the peak is the measured call's alone (plus its input).
void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Times `run` and takes the memory figures around it; `run` keeps its result alive until the peak is read.
template <typename Run>
Figures measure(Run&& run) {
    Figures figures;
    resetPeak();
    figures.baseKb = statusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    run();
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.peakKb = statusKb("VmHWM:");
    return figures;
}

bool isSheetPart(std::string_view name) {
    return name.starts_with("xl/worksheets/") && name.ends_with(".xml") &&
           name.find('/', std::strlen("xl/worksheets/")) == std::string_view::npos;
}

std::uint64_t sheetXmlBytes(const ZipArchive& zip) {
    std::uint64_t total = 0;
    for (const ZipEntryInfo& entry : zip.entries) {
        if (isSheetPart(entry.name)) total += entry.size;
    }
    return total;
}

std::string megabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

// The cells of the snapshot's sheets, so a reader that drops data shows up beside its figure.
std::size_t countSnapshotCells(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) throw EngineError("importXlsx gave text that is not a JSON object");
    std::size_t cells = 0;
    const auto sheets = doc.FindMember("sheets");
    if (sheets == doc.MemberEnd() || !sheets->value.IsObject()) return 0;
    for (const auto& sheet : sheets->value.GetObject()) {
        if (!sheet.value.IsObject()) continue;
        const auto cellData = sheet.value.FindMember("cellData");
        if (cellData == sheet.value.MemberEnd() || !cellData->value.IsObject()) continue;
        for (const auto& row : cellData->value.GetObject()) {
            if (row.value.IsObject()) cells += row.value.MemberCount();
        }
    }
    return cells;
}

std::string describeWrittenFile(std::span<const std::uint8_t> bytes) {
    const ZipArchive zip = openZip(bytes);
    return megabytes(bytes.size()) + " file, " + megabytes(sheetXmlBytes(zip)) + " sheet XML";
}

Json generate(const TaskPaths& paths) {
    requirePath(paths.dir, "--dir");
    const std::string file = paths.dir + "/bench.xlsx";
    const std::string json = paths.dir + "/bench.json";
    writeBenchWithXlsxwriter(file);
    const std::string snapshot = buildBenchSnapshotJson();
    writeBytes(json, std::span(reinterpret_cast<const std::uint8_t*>(snapshot.data()), snapshot.size()));
    const std::vector<std::uint8_t> bytes = readBytes(file);
    return Json{{"ok", true},
                {"file", file},
                {"json", json},
                {"fileBytes", bytes.size()},
                {"jsonBytes", snapshot.size()},
                {"sheetXmlBytes", sheetXmlBytes(openZip(bytes))},
                {"xlsxwriterVersion", LXW_VERSION}};
}

Figures readNative(const TaskPaths& paths) {
    requirePath(paths.file, "--file");
    const std::vector<std::uint8_t> bytes = readBytes(paths.file);
    std::string snapshot;
    Figures figures = measure([&] { snapshot = importXlsx(bytes, "bench.xlsx"); });
    figures.note = std::to_string(countSnapshotCells(snapshot)) + " cells";
    return figures;
}

Figures writeNative(const TaskPaths& paths) {
    requirePath(paths.json, "--json");
    const std::string snapshot = readText(paths.json);
    std::vector<std::uint8_t> built;
    Figures figures = measure([&] { built = buildXlsx(snapshot); });
    if (!paths.out.empty()) writeBytes(paths.out, built);
    figures.note = describeWrittenFile(built);
    return figures;
}

Figures writeXlsxwriter(const TaskPaths& paths) {
    requirePath(paths.out, "--out");
    Figures figures = measure([&] { writeBenchWithXlsxwriter(paths.out); });
    figures.note = describeWrittenFile(readBytes(paths.out)) + ", libxlsxwriter " LXW_VERSION;
    return figures;
}

// Raw DEFLATE of one stream into a buffer sized for it; throws on a zlib failure.
void inflateInto(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw EngineError("inflateInit2 failed");
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int status = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (status != Z_STREAM_END) throw EngineError("inflate failed");
}

// Inflating every part is the least any reader of the file must do.
Figures inflateFloor(const TaskPaths& paths) {
    requirePath(paths.file, "--file");
    const std::vector<std::uint8_t> bytes = readBytes(paths.file);
    const ZipArchive zip = openZip(bytes);
    std::uint64_t largest = 0;
    for (const ZipEntryInfo& entry : zip.entries) largest = std::max(largest, entry.size);
    std::vector<std::uint8_t> output(static_cast<std::size_t>(largest));
    // Where each entry's data starts: past its local header, whose name and extra lengths may differ.
    std::vector<std::span<const std::uint8_t>> streams;
    for (const ZipEntryInfo& entry : zip.entries) {
        const std::uint8_t* local = bytes.data() + entry.localHeaderOffset;
        const std::size_t dataStart = entry.localHeaderOffset + 30 + (local[26] | local[27] << 8) +
                                      (local[28] | local[29] << 8);
        streams.emplace_back(bytes.data() + dataStart, static_cast<std::size_t>(entry.compressedSize));
    }
    std::uint64_t total = 0;
    Figures figures = measure([&] {
        for (std::size_t i = 0; i < zip.entries.size(); ++i) {
            const ZipEntryInfo& entry = zip.entries[i];
            if (entry.method == 8) inflateInto(streams[i], output);
            total += entry.size;
        }
    });
    figures.note = megabytes(total) + " out of " + std::to_string(zip.entries.size()) + " parts";
    return figures;
}

// Deflating the sheet XML once at level 6 on one core is the least a writer of the same file must do.
// Comparing with the file's own sheet part shows whether libxlsxwriter deflates at level 6 too.
Figures deflateFloor(const TaskPaths& paths) {
    requirePath(paths.file, "--file");
    const std::vector<std::uint8_t> bytes = readBytes(paths.file);
    const ZipArchive zip = openZip(bytes);
    const ZipEntryInfo* sheet = findZipEntry(zip, "xl/worksheets/sheet1.xml");
    if (!sheet) throw EngineError("the file has no xl/worksheets/sheet1.xml");
    const std::vector<std::uint8_t> xml = readZipEntry(zip, *sheet);
    std::vector<std::uint8_t> output;
    Figures figures = measure([&] {
        z_stream stream{};
        if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw EngineError("deflateInit2 failed");
        }
        output.resize(deflateBound(&stream, static_cast<uLong>(xml.size())));
        stream.next_in = const_cast<Bytef*>(xml.data());
        stream.avail_in = static_cast<uInt>(xml.size());
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        const int status = deflate(&stream, Z_FINISH);
        output.resize(stream.total_out);
        deflateEnd(&stream);
        if (status != Z_STREAM_END) throw EngineError("deflate failed");
    });
    const std::uint8_t* local = bytes.data() + sheet->localHeaderOffset;
    const std::size_t dataStart =
        sheet->localHeaderOffset + 30 + (local[26] | local[27] << 8) + (local[28] | local[29] << 8);
    const bool same = sheet->method == 8 && sheet->compressedSize == output.size() &&
                      std::memcmp(bytes.data() + dataStart, output.data(), output.size()) == 0;
    figures.note = megabytes(xml.size()) + " -> " + megabytes(output.size()) +
                   (same ? "; libxlsxwriter's part is byte-identical (level 6)"
                         : "; libxlsxwriter's part differs (" + megabytes(sheet->compressedSize) + ")");
    return figures;
}

Json figuresJson(const Figures& figures) {
    return Json{{"ok", true},
                {"seconds", figures.seconds},
                {"peakKb", figures.peakKb},
                {"baseKb", figures.baseKb},
                {"note", figures.note}};
}

}  // namespace

int runTask(const std::string& task, const TaskPaths& paths) {
    Json line;
    int code = 0;
    try {
        if (task == "generate") line = generate(paths);
        else if (task == "read-native") line = figuresJson(readNative(paths));
        else if (task == "write-native") line = figuresJson(writeNative(paths));
        else if (task == "write-xlsxwriter") line = figuresJson(writeXlsxwriter(paths));
        else if (task == "inflate-floor") line = figuresJson(inflateFloor(paths));
        else if (task == "deflate-floor") line = figuresJson(deflateFloor(paths));
        else {
            line = Json{{"ok", false}, {"error", "unknown task " + task}};
            code = 2;
        }
    } catch (const std::exception& error) {
        // A failing engine call is a figure that is not available, not a failed run of the tool.
        line = Json{{"ok", false}, {"error", error.what()}};
    }
    std::cout << line.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    return code;
}

}  // namespace tovals::bench
