/*
 * Runs one benchmark task in this process and prints its outcome as a single line of JSON. runTask
 * picks the task by name: the generate tasks write the input files, and the timing tasks then read
 * or rebuild them. The native tasks load their input first, pass the call under test to measure,
 * and build the descriptive note afterwards, so loading and counting stay out of the time. The
 * LibreOffice task instead starts an outside program through runQuiet, which shares the running
 * process group with a signal handler. A failure anywhere is an exception that runTask turns into
 * an error line.
 */
#include "bench_tasks.h"

#include <xlsxwriter.h>
#include <zlib.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <span>
#include <string_view>
#include <vector>

#include "bench_document.h"
#include "bench_features.h"
#include "bench_workbook.h"
#include "tovals/docx/docx.h"
#include "tovals/error.h"
#include "tovals/package/zip_reader.h"
#include "tovals/xlsx/xlsx.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so the child gets
// this process's environment.
extern char** environ;

namespace tovals::bench {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// The outcome of one run. A memory figure of 0 means it was not read or does not apply, and the
// report shows a dash for it.
struct Figures {
    double seconds = 0;
    long peakKb = 0;
    long baseKb = 0;
    std::string note;
};

std::vector<std::uint8_t> readBytes(const std::string& path) {
    // Opening at the end lets tellg give the size without a separate call.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw EngineError("cannot open " + path);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure. The size is clamped here so the allocation stays sane, and the
    // failure itself is reported two lines below.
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

// `option` is the flag named in the message, so an empty path ends the task with text such as
// "missing --file".
void requirePath(const std::string& value, const char* option) {
    if (value.empty()) throw EngineError(std::string("missing ") + option);
}

// A "Vm...:" line of /proc/self/status, in kB; 0 when it cannot be read.
long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t keyLength = std::strlen(key);
    while (std::getline(in, line)) {
        // `key` has to include the colon. strtol skips the blanks after it and stops at the unit,
        // so "VmRSS:   51200 kB" gives 51200.
        if (line.compare(0, keyLength, key) == 0) return std::strtol(line.c_str() + keyLength, nullptr, 10);
    }
    return 0;
}

// Resets the high-water mark to the current size, so the peak is the measured call's alone (plus its input).
void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    // The write goes out when the stream closes at the end of this function, before measure reads
    // its base. Where the file cannot be opened, nothing is reset and the peak also covers what
    // the process did earlier.
    clear << "5";
}

// Times `run` and takes the memory figures around it; `run` keeps its result alive until the peak is read.
template <typename Run>
Figures measure(Run&& run) {
    Figures figures;
    resetPeak();
    // Read before the clock starts, so the scan of the status file is not timed. Input that is
    // already loaded is part of this base.
    figures.baseKb = statusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    run();
    // The clock is stopped before the peak is read, again to keep the status file out of the time.
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.peakKb = statusKb("VmHWM:");
    return figures;
}

// Takes parts lying directly in the worksheets folder: "xl/worksheets/sheet2.xml" counts, while a
// part in a subfolder such as "_rels" is turned down by the search for a further slash.
bool isSheetPart(std::string_view name) {
    return name.starts_with("xl/worksheets/") && name.ends_with(".xml") &&
           name.find('/', std::strlen("xl/worksheets/")) == std::string_view::npos;
}

// Adds up uncompressed sizes, since the report's memory ratios are taken against the XML as a
// reader sees it.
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
    // A snapshot without sheets is no error here. The note then shows 0 cells beside the time.
    if (sheets == doc.MemberEnd() || !sheets->value.IsObject()) return 0;
    for (const auto& sheet : sheets->value.GetObject()) {
        if (!sheet.value.IsObject()) continue;
        const auto cellData = sheet.value.FindMember("cellData");
        if (cellData == sheet.value.MemberEnd() || !cellData->value.IsObject()) continue;
        for (const auto& row : cellData->value.GetObject()) {
            // cellData maps a row to an object of columns, so the members of a row are its cells.
            // {"0": {"0": {}, "2": {}}, "1": {"0": {}}} gives 3, and cells without a value count
            // too.
            if (row.value.IsObject()) cells += row.value.MemberCount();
        }
    }
    return cells;
}

// A missing key and a value that is not an array both count as 0. `object` must already be known
// to be a JSON object, because FindMember requires one; callers check that first.
std::size_t arrayLength(const rapidjson::Value& object, const char* key) {
    const auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsArray() ? found->value.Size() : 0;
}

// countSnapshotFeatures fills this by position, and every field has the same type, so the compiler
// would not notice a changed order.
struct SnapshotCounts {
    std::size_t sheets = 0;
    std::size_t links = 0;
    std::size_t comments = 0;
    std::size_t rules = 0;
    std::size_t validations = 0;
    std::size_t filters = 0;
    std::size_t names = 0;
    std::size_t tables = 0;
    std::size_t merges = 0;
    std::size_t pictures = 0;
    std::size_t charts = 0;
};

// What a reader gave back beyond the cells, so a feature it drops shows up beside its figure.
SnapshotCounts countSnapshotFeatures(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) throw EngineError("the reader gave text that is not a JSON object");
    std::size_t sheetCount = 0;
    std::size_t links = 0;
    std::size_t comments = 0;
    std::size_t rules = 0;
    std::size_t validations = 0;
    std::size_t tables = 0;
    std::size_t filters = 0;
    std::size_t merges = 0;
    if (const auto sheets = doc.FindMember("sheets"); sheets != doc.MemberEnd() && sheets->value.IsObject()) {
        for (const auto& sheet : sheets->value.GetObject()) {
            if (!sheet.value.IsObject()) continue;
            ++sheetCount;
            links += arrayLength(sheet.value, "hyperlinks");
            comments += arrayLength(sheet.value, "comments");
            rules += arrayLength(sheet.value, "conditionalFormatting");
            validations += arrayLength(sheet.value, "dataValidations");
            tables += arrayLength(sheet.value, "tables");
            merges += arrayLength(sheet.value, "mergeData");
            // Counted by presence, so a sheet adds at most one.
            if (sheet.value.HasMember("autoFilter")) ++filters;
        }
    }
    // The reader keeps validations in the component's resource entry (sheet id -> list), not on the sheet.
    if (const auto resources = doc.FindMember("resources");
        validations == 0 && resources != doc.MemberEnd() && resources->value.IsArray()) {
        // Reached only when no sheet listed validations itself, so a snapshot with both forms is
        // not counted twice.
        for (const auto& entry : resources->value.GetArray()) {
            if (!entry.IsObject()) continue;
            const auto name = entry.FindMember("name");
            const auto data = entry.FindMember("data");
            if (name == entry.MemberEnd() || !name->value.IsString() || data == entry.MemberEnd() ||
                !data->value.IsString() || std::string_view(name->value.GetString()) != "SHEET_DATA_VALIDATION_PLUGIN") {
                continue;
            }
            // The entry's data is JSON held as text inside the JSON, which takes a second parse.
            // Text that does not parse to an object is passed over and the count stays as it was.
            rapidjson::Document bySheet;
            bySheet.Parse(data->value.GetString(), data->value.GetStringLength());
            if (bySheet.HasParseError() || !bySheet.IsObject()) continue;
            for (const auto& list : bySheet.GetObject()) {
                if (list.value.IsArray()) validations += list.value.Size();
            }
        }
    }
    std::size_t pictures = 0;
    std::size_t charts = 0;
    // Two levels of objects lead to arrays of records. A record with a "chart" member is a chart,
    // and whatever else stands in the array counts as a picture.
    if (const auto map = doc.FindMember("tovalsDrawings"); map != doc.MemberEnd() && map->value.IsObject()) {
        for (const auto& workbook : map->value.GetObject()) {
            if (!workbook.value.IsObject()) continue;
            for (const auto& list : workbook.value.GetObject()) {
                if (!list.value.IsArray()) continue;
                for (const auto& record : list.value.GetArray()) {
                    if (record.IsObject() && record.HasMember("chart")) ++charts;
                    else ++pictures;
                }
            }
        }
    }
    // The order has to follow the fields of SnapshotCounts. Defined names are taken from the top
    // of the snapshot, not from a sheet.
    return {sheetCount, links,  comments, rules,    validations, filters, arrayLength(doc, "definedNames"),
            tables,     merges, pictures, charts};
}

// `what` brings its own separator: 3 and "links, " give "3 links, ".
std::string item(std::size_t count, const char* what) { return std::to_string(count) + " " + what; }

std::string describeWorkbookFeatures(const SnapshotCounts& c) {
    return item(c.sheets, "sheets, ") + item(c.links, "links, ") + item(c.comments, "comments, ") +
           item(c.rules, "cf, ") + item(c.validations, "dv, ") + item(c.filters, "filter, ") +
           item(c.names, "names, ") + item(c.tables, "tables, ") + item(c.merges, "merges, ") +
           item(c.pictures, "pics, ") + item(c.charts, "charts");
}

// A Word document gives only sheets and pictures.
std::string describeDocumentFeatures(const SnapshotCounts& c) {
    return item(c.sheets, "sheets, ") + item(c.pictures, "pics");
}

// Opens the finished file again to add up its sheet XML, so it belongs after the measurement.
std::string describeWrittenFile(std::span<const std::uint8_t> bytes) {
    const ZipArchive zip = openZip(bytes);
    return megabytes(bytes.size()) + " file, " + megabytes(sheetXmlBytes(zip)) + " sheet XML";
}

// The workbook file comes from libxlsxwriter and the snapshot from our own builder. The file is
// read back only to report its size and the amount of sheet XML in it.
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

// The feature workbook as snapshot JSON and as the file our writer makes of it, which the readers read.
Json generateFeatures(const TaskPaths& paths) {
    requirePath(paths.dir, "--dir");
    const std::string file = paths.dir + "/features.xlsx";
    const std::string json = paths.dir + "/features.json";
    FeatureCounts counts;
    // Fills `counts` while building, so describeFeatures has to come after this call.
    const std::string snapshot = buildFeatureSnapshotJson(counts);
    writeBytes(json, std::span(reinterpret_cast<const std::uint8_t*>(snapshot.data()), snapshot.size()));
    const std::vector<std::uint8_t> bytes = buildXlsx(snapshot);
    writeBytes(file, bytes);
    return Json{{"ok", true},
                {"file", file},
                {"json", json},
                {"fileBytes", bytes.size()},
                {"jsonBytes", snapshot.size()},
                {"sheetXmlBytes", sheetXmlBytes(openZip(bytes))},
                {"description", describeFeatures(counts)}};
}

// The large document, and a one-line one that measures what starting another reader costs alone.
Json generateDocument(const TaskPaths& paths) {
    requirePath(paths.dir, "--dir");
    const std::string file = paths.dir + "/bench.docx";
    const BuiltDocument document = buildBenchDocx(kBenchDocument);
    writeBytes(file, document.bytes);
    // readDocumentWithSoffice looks for this name beside its --file, so the two documents have to
    // stay in one directory.
    writeBytes(paths.dir + "/tiny.docx", buildBenchDocx(kTinyDocument).bytes);
    const DocumentShape& shape = kBenchDocument;
    return Json{{"ok", true},
                {"file", file},
                {"fileBytes", document.bytes.size()},
                {"documentXmlBytes", document.documentXmlBytes},
                {"description", std::to_string(shape.rows) + " x " + std::to_string(shape.columns) + " table, " +
                                    std::to_string(shape.paragraphs) + " paragraphs, " +
                                    std::to_string(shape.pictures) + " pictures"}};
}

Figures readNative(const TaskPaths& paths) {
    requirePath(paths.file, "--file");
    // Loaded before measure, so the file's bytes are in both the base and the peak and cancel out
    // in the "call adds" column.
    const std::vector<std::uint8_t> bytes = readBytes(paths.file);
    std::string snapshot;
    Figures figures = measure([&] { snapshot = importXlsx(bytes, "bench.xlsx"); });
    figures.note = std::to_string(countSnapshotCells(snapshot)) + " cells";
    return figures;
}

// Differs from readNative in passing the file's own name and in counting the features too. Both
// counts parse the whole snapshot, which is why they wait until measure has returned.
Figures readFeaturesNative(const TaskPaths& paths) {
    requirePath(paths.file, "--file");
    const std::vector<std::uint8_t> bytes = readBytes(paths.file);
    std::string snapshot;
    Figures figures = measure([&] { snapshot = importXlsx(bytes, fs::path(paths.file).filename().string()); });
    figures.note = std::to_string(countSnapshotCells(snapshot)) + " cells, " +
                   describeWorkbookFeatures(countSnapshotFeatures(snapshot));
    return figures;
}

Figures readDocumentNative(const TaskPaths& paths) {
    requirePath(paths.file, "--file");
    const std::vector<std::uint8_t> bytes = readBytes(paths.file);
    std::string snapshot;
    Figures figures = measure([&] { snapshot = importDocx(bytes, fs::path(paths.file).filename().string()); });
    figures.note = std::to_string(countSnapshotCells(snapshot)) + " cells, " +
                   describeDocumentFeatures(countSnapshotFeatures(snapshot));
    return figures;
}

using Clock = std::chrono::steady_clock;

// The process group of the program runQuiet is waiting for, so a signal that ends this process ends it too.
volatile sig_atomic_t runningGroup = 0;

// The negative id addresses the whole group. Restoring the default action and raising the signal
// again makes this process end by that same signal, so its parent sees the true cause.
void stopRunningGroup(int signal) {
    if (runningGroup > 0) kill(-runningGroup, SIGKILL);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Runs a program in a process group of its own with its output thrown away, and waits for it until
// `deadline`, past which the whole group (the program's own children too) is killed. Returns its exit
// status; -1 when it could not start or was killed by a signal; -2 when the deadline stopped it.
int runQuiet(const std::vector<std::string>& argv, Clock::time_point deadline) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // 0 makes the child the leader of a new group whose id is its own pid. That is what lets
    // kill(-pid) reach it and its children without touching this process.
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> args;
    // posix_spawnp wants pointers to non-const characters but does not change the strings. They
    // belong to `argv`, which outlives the call; the null pointer marks the end of the list.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // Searches PATH for the program and returns an error number directly, without setting errno.
    const int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return -1;
    runningGroup = pid;
    // The handlers stay installed after this function returns. With runningGroup back at 0 they
    // simply let the signal end the process.
    std::signal(SIGINT, stopRunningGroup);
    std::signal(SIGTERM, stopRunningGroup);
    int status = 0;
    bool stopped = false;
    for (;;) {
        // WNOHANG returns 0 at once while the program still runs, which leaves room to check the
        // deadline. An interrupted call is tried again on the next round.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (Clock::now() >= deadline) {
            kill(-pid, SIGKILL);
            // The killed program still has to be waited for, or it would remain as a zombie; a
            // signal arriving meanwhile only restarts the wait.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            stopped = true;
            break;
        }
        // The end of the program is noticed up to about 10 ms late, and that delay is part of the
        // time taken around this call.
        usleep(10000);
    }
    // Whatever the program left behind in its group goes with it.
    kill(-pid, SIGKILL);
    // Cleared because the system may give the id to another group later, which a late signal must
    // not kill.
    runningGroup = 0;
    if (stopped) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// LibreOffice converting the document to plain text: what another program takes to read it. It runs
// with a profile of its own, so an instance someone else has open cannot take the job over, and that
// profile is made by an untimed first run. Its start-up alone is timed on the one-line document.
// It stops itself a little before --limit, since the runner's kill would not reach the office processes.
Figures readDocumentWithSoffice(const TaskPaths& paths) {
    requirePath(paths.file, "--file");
    requirePath(paths.dir, "--dir");
    const Clock::time_point taskStart = Clock::now();
    // One budget for all conversions of this task together, counted from its start: a limit of 120
    // leaves 115 s. A limit of 6 or less still leaves 1 s.
    const double allowed = std::max(1.0, paths.limitSeconds - 5);
    const Clock::time_point deadline =
        taskStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(allowed));
    const fs::path dir = fs::absolute(paths.dir);
    const fs::path profile = dir / "soffice-profile";
    const fs::path outDir = dir / "soffice-out";
    const std::string tiny = (fs::path(paths.file).parent_path() / "tiny.docx").string();
    // Converts one document and returns the path of its text. Any failure throws, so a caller that
    // gets a path has a file to measure.
    const auto convert = [&](const std::string& input) {
        const int status = runQuiet({"soffice", "-env:UserInstallation=file://" + profile.string(), "--headless",
                                     "--norestore", "--convert-to", "txt:Text", "--outdir", outDir.string(), input},
                                    deadline);
        if (status == -2) {
            throw EngineError("stopped after " + std::to_string(static_cast<long>(allowed)) + " s (--limit)");
        }
        // The output takes the input's stem: bench.docx becomes bench.txt. Its existence is
        // checked as well as the status, since a status of 0 alone does not show that a text was
        // written.
        const fs::path output = outDir / (fs::path(input).stem().string() + ".txt");
        if (status != 0 || !fs::exists(output)) {
            throw EngineError("soffice could not convert " + input +
                              (status < 0 ? " (not installed or killed)" : " (status " + std::to_string(status) + ")"));
        }
        return output;
    };
    // A profile left by an earlier run is used again, and then this extra conversion is skipped.
    if (!fs::exists(profile)) convert(tiny);
    const auto startUp = Clock::now();
    convert(tiny);
    const double startSeconds = std::chrono::duration<double>(Clock::now() - startUp).count();

    Figures figures;
    // This time includes the program's start-up. The note gives the start-up beside it, so the two
    // can be told apart: 5 s with a start-up of 2 s leaves about 3 s for the document.
    const auto start = Clock::now();
    const fs::path text = convert(paths.file);
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The largest of the waited-for descendants, which is the office process reading the big document.
    rusage usage{};
    // On Linux ru_maxrss is in kB, like the other figures. baseKb stays 0, since this process has
    // no base to compare with, so the report prints a dash under "call adds".
    if (getrusage(RUSAGE_CHILDREN, &usage) == 0) figures.peakKb = usage.ru_maxrss;
    char startText[32];
    std::snprintf(startText, sizeof startText, "%.2f s", startSeconds);
    figures.note = megabytes(fs::file_size(text)) + " text; start-up with a one-line document " + startText;
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed clean-up does not cost the
    // figures. Removing the folder also keeps a later run from taking an old text for its own.
    fs::remove_all(outDir, ignored);
    return figures;
}

// Serves both the main and the feature workbook, which differ only in the snapshot passed. --out
// is optional, and saving the result happens after the measurement.
Figures writeNative(const TaskPaths& paths) {
    requirePath(paths.json, "--json");
    const std::string snapshot = readText(paths.json);
    std::vector<std::uint8_t> built;
    Figures figures = measure([&] { built = buildXlsx(snapshot); });
    if (!paths.out.empty()) writeBytes(paths.out, built);
    figures.note = describeWrittenFile(built);
    return figures;
}

// The timed call writes the file itself, which is why --out is required here. Its time therefore
// includes the output to disk, whereas writeNative times a build in memory.
Figures writeXlsxwriter(const TaskPaths& paths) {
    requirePath(paths.out, "--out");
    Figures figures = measure([&] { writeBenchWithXlsxwriter(paths.out); });
    figures.note = describeWrittenFile(readBytes(paths.out)) + ", libxlsxwriter " LXW_VERSION;
    return figures;
}

// Raw DEFLATE of one stream into a buffer sized for it; throws on a zlib failure.
void inflateInto(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output) {
    z_stream stream{};
    // A negative window size selects raw DEFLATE without the zlib header and checksum, the form in
    // which ZIP stores its parts.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw EngineError("inflateInit2 failed");
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    // Z_FINISH asks for the whole stream in one call, so `output` has to hold the complete part;
    // one that is too small ends in the error below.
    const int status = inflate(&stream, Z_FINISH);
    // Comes before the status check so that zlib's state is freed on failure too.
    inflateEnd(&stream);
    if (status != Z_STREAM_END) throw EngineError("inflate failed");
}

// Inflating every part is the least any reader of the file must do.
Figures inflateFloor(const TaskPaths& paths) {
    requirePath(paths.file, "--file");
    const std::vector<std::uint8_t> bytes = readBytes(paths.file);
    const ZipArchive zip = openZip(bytes);
    // One buffer the size of the largest part serves them all. It is allocated and filled before
    // the clock starts, so the measured loop does little but inflate.
    std::uint64_t largest = 0;
    for (const ZipEntryInfo& entry : zip.entries) largest = std::max(largest, entry.size);
    std::vector<std::uint8_t> output(static_cast<std::size_t>(largest));
    // Where each entry's data starts: past its local header, whose name and extra lengths may differ.
    std::vector<std::span<const std::uint8_t>> streams;
    for (const ZipEntryInfo& entry : zip.entries) {
        const std::uint8_t* local = bytes.data() + entry.localHeaderOffset;
        // The fixed part of a local header is 30 bytes, with the name length at offset 26 and the
        // extra length at 28, low byte first. A name of 24 bytes and no extra field put the data
        // 54 bytes past the header's start.
        const std::size_t dataStart = entry.localHeaderOffset + 30 + (local[26] | local[27] << 8) +
                                      (local[28] | local[29] << 8);
        streams.emplace_back(bytes.data() + dataStart, static_cast<std::size_t>(entry.compressedSize));
    }
    std::uint64_t total = 0;
    Figures figures = measure([&] {
        for (std::size_t i = 0; i < zip.entries.size(); ++i) {
            const ZipEntryInfo& entry = zip.entries[i];
            // Each part overwrites the one before, as nothing reads the result. Parts with another
            // method are not inflated, but their size still counts in the total.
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
    // Inflated before measure, so the time covers deflating alone.
    const std::vector<std::uint8_t> xml = readZipEntry(zip, *sheet);
    std::vector<std::uint8_t> output;
    Figures figures = measure([&] {
        z_stream stream{};
        // The byte comparison below depends on these settings: another level, memory level or
        // strategy can give a different stream from the same XML.
        if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw EngineError("deflateInit2 failed");
        }
        // The bound depends on the stream's settings, so it is asked for after deflateInit2. A
        // buffer of that size lets deflate finish in one call. Growing the vector happens inside
        // the measured call and is part of the figure.
        output.resize(deflateBound(&stream, static_cast<uLong>(xml.size())));
        stream.next_in = const_cast<Bytef*>(xml.data());
        stream.avail_in = static_cast<uInt>(xml.size());
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        const int status = deflate(&stream, Z_FINISH);
        // Cut to the bytes really produced, because the note and the comparison below use the
        // vector's size.
        output.resize(stream.total_out);
        deflateEnd(&stream);
        if (status != Z_STREAM_END) throw EngineError("deflate failed");
    });
    const std::uint8_t* local = bytes.data() + sheet->localHeaderOffset;
    // The same local header arithmetic as in inflateFloor.
    const std::size_t dataStart =
        sheet->localHeaderOffset + 30 + (local[26] | local[27] << 8) + (local[28] | local[29] << 8);
    // The sizes are compared first, so memcmp reads no further than the part reaches.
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

// Prints one line whatever happens, and returns 0 even when the task failed, so the caller has to
// look at "ok". Only an unknown task name gives 2.
int runTask(const std::string& task, const TaskPaths& paths) {
    Json line;
    int code = 0;
    try {
        if (task == "generate") line = generate(paths);
        else if (task == "generate-features") line = generateFeatures(paths);
        else if (task == "generate-docx") line = generateDocument(paths);
        else if (task == "read-native") line = figuresJson(readNative(paths));
        else if (task == "features-read-native") line = figuresJson(readFeaturesNative(paths));
        else if (task == "features-write-native") line = figuresJson(writeNative(paths));
        else if (task == "docx-read-native") line = figuresJson(readDocumentNative(paths));
        else if (task == "docx-read-soffice") line = figuresJson(readDocumentWithSoffice(paths));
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
    // Bytes that are not valid UTF-8, as a path in an error message may hold, are replaced; the
    // default handler would throw here, outside the try block. Line breaks inside strings are
    // escaped, so the output stays on one line.
    std::cout << line.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    return code;
}

}  // namespace tovals::bench
