// tovals-bench: measures the XLSX reader and writer on a generated 100,000 x 20 workbook against SheetJS,
// libxlsxwriter and zlib's floors, natively and as wasm under node, and prints a table with ratios.
// After it, the same reader and writer on a generated feature-heavy workbook (SheetJS reading it too),
// and the Word reader on a generated large document (LibreOffice converting it with --soffice).
//   tovals-bench [--runs N] [--limit SECONDS] [--dir DIR] [--tasks a,b,...] [--soffice]
//                [--node NODE] [--node-script FILE] [--wasm FILE] [--wasm-single FILE]
//   tovals-bench --only TASK [--dir DIR] [--file X] [--json J] [--out O] [--limit SECONDS]
//                (one measurement or generator; used by the above)
// A run still going after --limit seconds (default 600) is stopped and its figure reported as not available.
// Exits 0 whenever the measurements ran, whatever their figures; 1 when the workbook cannot be made.

#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bench_child.h"
#include "bench_report.h"
#include "bench_tasks.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using tovals::bench::Measurement;

// Parsed once in main. Empty strings and an empty task list mean "not given": runAll then fills in
// the node script, both wasm modules and the work directory, and picks tasks by byDefault. An
// --only run uses just the paths and the limit.
struct Options {
    int runs = 3;
    double limitSeconds = 600;
    std::string only;
    tovals::bench::TaskPaths paths;
    std::vector<std::string> tasks;
    bool soffice = false;  // LibreOffice's figure in the default run; slow, so asked for
    std::string node = "node";
    std::string nodeScript;
    // When --wasm is absent, runAll picks the threaded build if its file exists, else the
    // single-thread one, and then both fields can name the same file.
    std::string wasmModule;              // the module the app loads: the threaded one when built
    std::string singleThreadWasmModule;  // the fallback for pages without shared memory
};

// The generated input a task measures: each is made once per run, only when a chosen task needs it.
enum class Input { Workbook, Features, Document };

// The key is what the child gets: native tasks receive it after --only, node tasks after --task.
// It also names the task's output file and is what --tasks matches, so it must be unique, while
// labels repeat between the main and the feature workbook.
struct BenchTask {
    const char* key;
    const char* label;
    bool onNode;
    // The two defaulted fields come last so that table entries can leave them out: an entry with
    // three values measures the main workbook and runs by default.
    Input input = Input::Workbook;
    bool byDefault = true;  // in a run without --tasks
};

// Table order is run order and the order in which measurements reach the report. "--tasks
// write-native,read-native" still runs read-native first, and a key listed twice runs once.
constexpr BenchTask kTasks[] = {
    {"read-native", "read   native importXlsx", false},
    {"read-wasm", "read   wasm importXlsx (node)", true},
    {"read-wasm-single", "read   wasm importXlsx, single-thread module", true},
    {"read-sheetjs", "read   SheetJS XLSX.read (node)", true},
    {"write-native", "write  native buildXlsx (from JSON text)", false},
    {"write-wasm", "write  wasm buildXlsx (node)", true},
    {"write-wasm-single", "write  wasm buildXlsx, single-thread module", true},
    {"write-sheetjs", "write  SheetJS XLSX.write (node)", true},
    {"write-xlsxwriter", "write  libxlsxwriter", false},
    {"inflate-floor", "floor  zlib inflate of all parts", false},
    {"deflate-floor", "floor  zlib deflate sheet XML, level 6, 1 core", false},
    {"features-read-native", "read   native importXlsx", false, Input::Features},
    {"features-read-wasm", "read   wasm importXlsx (node)", true, Input::Features},
    {"features-read-sheetjs", "read   SheetJS XLSX.read (node)", true, Input::Features},
    {"features-write-native", "write  native buildXlsx (from JSON text)", false, Input::Features},
    {"features-write-wasm", "write  wasm buildXlsx (node)", true, Input::Features},
    {"docx-read-native", "read   native importDocx", false, Input::Document},
    {"docx-read-wasm", "read   wasm importDocx (node)", true, Input::Document},
    {"docx-read-soffice", "read   LibreOffice --convert-to txt", false, Input::Document, false},
};

// The generator task of each input and the file and JSON it made.
struct MadeInput {
    // Set once the generator has been tried, whether or not it succeeded, so a failure is
    // remembered and not retried for the next task on the same input.
    bool made = false;
    std::string error;  // why it could not be made
    std::string file;
    std::string json;
    // Starts as an empty object, not null, because value() throws on anything but an object. After
    // a failed generator it stays empty, and the lookups in runAll fall back to 0 and empty
    // strings.
    Json info = Json::object();
};

// Never returns, so callers need no return after it. Exit status 2 keeps a bad command line apart
// from the 1 of a failed run.
[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "tovals-bench: " << problem << "\n"
              << "usage: tovals-bench [--runs N] [--limit SECONDS] [--dir DIR] [--tasks a,b,...] [--soffice]\n"
                 "                    [--node NODE] [--node-script FILE] [--wasm FILE] [--wasm-single FILE]\n"
                 "       tovals-bench --only TASK [--dir DIR] [--file X] [--json J] [--out O]\n";
    std::exit(2);
}

// Empty items are dropped: "a,,b," gives a and b. A lone "," gives an empty list, which runAll
// treats as if --tasks had not been given.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

bool knownTask(const std::string& key) {
    for (const BenchTask& task : kTasks) {
        if (key == task.key) return true;
    }
    return false;
}

// Reads left to right, so a repeated option keeps its last value. A bad option ends the process in
// usage(), which means callers only see options that passed these checks.
Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves the loop's own index past the value, so it must be called exactly once for an
        // option that takes one. Whatever follows is taken as the value, even if it starts with
        // "--".
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--runs") {
            const std::string text = value();
            char* end = nullptr;
            const long runs = std::strtol(text.c_str(), &end, 10);
            // Both tests are needed: "5x" leaves end at the 'x', while an empty value leaves end
            // at the terminator but yields 0, which the range refuses.
            if (*end != '\0' || runs < 1 || runs > 100) usage("--runs takes a number from 1 to 100");
            options.runs = static_cast<int>(runs);
        } else if (arg == "--limit") {
            const std::string text = value();
            char* end = nullptr;
            const double seconds = std::strtod(text.c_str(), &end);
            // Written as a negation so that NaN is refused too: every comparison with NaN is
            // false, and "seconds <= 0" would let it through.
            if (*end != '\0' || !(seconds > 0)) usage("--limit takes a number of seconds");
            options.limitSeconds = seconds;
        } else if (arg == "--only") options.only = value();
        else if (arg == "--dir") options.paths.dir = value();
        else if (arg == "--file") options.paths.file = value();
        else if (arg == "--json") options.paths.json = value();
        else if (arg == "--out") options.paths.out = value();
        else if (arg == "--tasks") {
            options.tasks = splitList(value());
            // Checked here so that a misspelt key stops the program before any input is generated,
            // not after minutes of work.
            for (const std::string& key : options.tasks) {
                if (!knownTask(key)) usage("unknown task " + key);
            }
        } else if (arg == "--soffice") options.soffice = true;
        else if (arg == "--node") options.node = value();
        else if (arg == "--node-script") options.nodeScript = value();
        else if (arg == "--wasm") options.wasmModule = value();
        else if (arg == "--wasm-single") options.singleThreadWasmModule = value();
        else usage("unknown option " + arg);
    }
    return options;
}

// The checkout this binary was built in (build/bin/tovals-bench), for the default node script and module.
fs::path checkoutRoot() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        // Each parent_path drops one level: root/build/bin/tovals-bench becomes root/build/bin,
        // then root/build, then root. The root only counts if the node script is there; otherwise
        // the current directory is used.
        const fs::path root = self.parent_path().parent_path().parent_path();
        if (fs::exists(root / "scripts/bench/xlsx-node.mjs")) return root;
    }
    return fs::current_path();
}

// The affinity mask counts the cores this process may use, not those the machine has: under
// taskset with 4 of 16 cores it gives 4. The online count is only the fallback for when the mask
// cannot be read.
int cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
}

// Builds the argument list for one run. Node tasks go to the script with a wasm module path; the
// others start this same binary again with --only, which main hands to runTask.
std::vector<std::string> taskCommand(const Options& options, const BenchTask& task, const std::string& dir,
                                     const std::string& file, const std::string& json, const std::string& out) {
    if (task.onNode) {
        // A "-single" task is its namesake run with the single-thread module.
        std::string key = task.key;
        const std::string single = "-single";
        // With the key "read-wasm-single" the 7 characters of the suffix are cut, so the script
        // sees "read-wasm" and only the module path differs between the two tasks.
        const bool singleThread = key.size() > single.size() && key.ends_with(single);
        if (singleThread) key.resize(key.size() - single.size());
        return {options.node, "--max-old-space-size=16384", options.nodeScript, "--task", key, "--file", file,
                "--json", json, "--out", out, "--wasm", singleThread ? options.singleThreadWasmModule : options.wasmModule};
    }
    char limit[32];
    // The child's parseOptions reads this back with strtod, so both forms %g can produce are fine:
    // 600 becomes "600" and 1234567 becomes "1.23457e+06".
    std::snprintf(limit, sizeof limit, "%g", options.limitSeconds);
    // /proc/self/exe names the running binary whatever the current directory or PATH, so the child
    // is the same build as the parent.
    return {"/proc/self/exe", "--only", task.key, "--dir", dir, "--file", file, "--json", json, "--out", out,
            "--limit", limit};
}

// Runs one task options.runs times, each in a fresh child that reports its figures as a JSON
// object on one line. The first failure ends the loop and sets m.error; figures from earlier runs
// stay in the vectors beside it. Stopping early also bounds the cost: with 3 runs and a limit of
// 600 s, a task that hangs takes about 600 s, not 1800.
Measurement measure(const Options& options, const BenchTask& task, const std::string& file, const std::string& json,
                    const std::string& dir) {
    Measurement m{task.key, task.label, {}, {}, {}, {}, {}};
    const std::string out = dir + "/" + task.key + ".xlsx";
    for (int run = 1; run <= options.runs; ++run) {
        const tovals::bench::ChildOutcome outcome =
            tovals::bench::runChild(taskCommand(options, task, dir, file, json, out), options.limitSeconds);
        Json line;
        if (outcome.ok) {
            // The false argument makes a parse error give a discarded value instead of an
            // exception. The object check must come before the value() calls below, which throw on
            // other JSON types; one task's bad output then costs only its own row.
            line = Json::parse(outcome.line, nullptr, false);
            if (line.is_discarded() || !line.is_object()) {
                m.error = "unreadable figures: " + outcome.line.substr(0, 200);
                break;
            }
        } else {
            m.error = outcome.error;
            break;
        }
        if (!line.value("ok", false)) {
            m.error = line.value("error", std::string("failed"));
            break;
        }
        // The three vectors grow together, so the same index in each belongs to the same run. The
        // note is overwritten and ends up being the last run's.
        m.seconds.push_back(line.value("seconds", 0.0));
        m.peakKb.push_back(line.value("peakKb", 0L));
        m.baseKb.push_back(line.value("baseKb", 0L));
        m.note = line.value("note", std::string());
        std::fprintf(stderr, "  %s run %d/%d: %.3f s\n", task.key, run, options.runs, m.seconds.back());
    }
    if (!m.error.empty()) std::fprintf(stderr, "  %s: not available: %s\n", task.key, m.error.c_str());
    std::error_code ignored;
    // Each run of the task is given the same output path, so one removal is enough. Tasks that
    // wrote nothing there are fine too, as the error code is ignored.
    fs::remove(out, ignored);
    return m;
}

// Takes its options by value because it fills in the defaults. It returns 1 when the temporary
// directory or the main workbook cannot be made, and 0 once the report is printed, even if some
// rows hold errors.
int runAll(Options options) {
    const fs::path root = checkoutRoot();
    if (options.nodeScript.empty()) options.nodeScript = (root / "scripts/bench/xlsx-node.mjs").string();
    const fs::path singleThread = root / "build/engine-wasm/tovals-engine.js";
    const fs::path threaded = root / "build/engine-wasm-threads/tovals-engine-threads.js";
    if (options.singleThreadWasmModule.empty()) options.singleThreadWasmModule = singleThread.string();
    if (options.wasmModule.empty()) options.wasmModule = (fs::exists(threaded) ? threaded : singleThread).string();

    bool ownDir = false;
    std::string dir = options.paths.dir;
    if (dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tovals-bench-XXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs the string's writable
        // buffer, and the X's must stay at the end of the pattern.
        if (!mkdtemp(pattern.data())) {
            std::perror("tovals-bench: mkdtemp");
            return 1;
        }
        dir = pattern;
        // Only a directory made here is deleted at the end. One given with --dir is kept, along
        // with the generated inputs in it.
        ownDir = true;
    } else {
        fs::create_directories(dir);
    }

    // With --tasks the list alone decides, and --soffice has no effect. Without it the default
    // tasks run, plus docx-read-soffice if --soffice was given.
    const auto chosen = [&](const BenchTask& task) {
        if (options.tasks.empty()) return task.byDefault || (options.soffice && std::string(task.key) == "docx-read-soffice");
        return std::find(options.tasks.begin(), options.tasks.end(), task.key) != options.tasks.end();
    };

    // Read before the generators and tasks start, so the figure shows what else the machine was
    // doing and not the benchmark's own load.
    const std::string loadAtStart = tovals::bench::loadAverage();
    // Indexed by Input, as are kGenerators and kWhat below. A new Input value needs an entry in
    // all three, in the enum's order.
    MadeInput inputs[3];
    // Makes an input the first time a task asks for it and returns the stored result after that.
    // All five features tasks, for example, share one generated workbook or one error.
    const auto make = [&](Input input) -> MadeInput& {
        MadeInput& made = inputs[static_cast<int>(input)];
        if (made.made) return made;
        static constexpr const char* kGenerators[] = {"generate", "generate-features", "generate-docx"};
        static constexpr const char* kWhat[] = {"the workbook", "the feature workbook", "the Word document"};
        const int index = static_cast<int>(input);
        std::fprintf(stderr, "tovals-bench: generating %s in %s\n", kWhat[index], dir.c_str());
        // Generation gets at least 600 s whatever --limit says, as the limit is meant for measured
        // runs: --limit 5 still allows 600 here, and --limit 900 allows 900.
        const tovals::bench::ChildOutcome generated =
            tovals::bench::runChild({"/proc/self/exe", "--only", kGenerators[index], "--dir", dir},
                                    std::max(options.limitSeconds, 600.0));
        const Json info = generated.ok ? Json::parse(generated.line, nullptr, false) : Json();
        made.made = true;
        if (!generated.ok || !info.is_object() || !info.value("ok", false)) {
            // Picks the most specific reason at hand: the child's own "error" field if it printed
            // an object, its raw line if that was not an object, or runChild's error if the child
            // itself failed.
            made.error = std::string("cannot make ") + kWhat[index] + ": " +
                         (generated.ok ? info.is_object() ? info.value("error", generated.line) : generated.line
                                       : generated.error);
            return made;
        }
        made.file = info.value("file", std::string());
        made.json = info.value("json", std::string());
        made.info = info;
        return made;
    };

    std::vector<Measurement> measurements;
    for (const BenchTask& task : kTasks) {
        if (!chosen(task)) continue;
        const MadeInput& input = make(task.input);
        if (!input.error.empty()) {
            // Without the main workbook there is no benchmark; the other inputs only lose their rows.
            std::cerr << "tovals-bench: " << input.error << "\n";
            if (task.input == Input::Workbook) {
                if (ownDir) fs::remove_all(dir);
                return 1;
            }
            measurements.push_back(Measurement{task.key, task.label, {}, {}, {}, {}, input.error});
            continue;
        }
        std::fprintf(stderr, "tovals-bench: %s\n", task.key);
        measurements.push_back(measure(options, task, input.file, input.json, dir));
    }

    tovals::bench::ReportInputs report;
    // An input that no chosen task needed was never made, and its part of the report stays unset.
    if (const MadeInput& made = inputs[static_cast<int>(Input::Workbook)]; made.made) {
        report.workbook = tovals::bench::WorkbookInfo{made.info.value("sheetXmlBytes", std::uint64_t{0}),
                                                      made.info.value("fileBytes", std::uint64_t{0}),
                                                      made.info.value("jsonBytes", std::uint64_t{0}),
                                                      made.info.value("xlsxwriterVersion", std::string())};
    }
    if (const MadeInput& made = inputs[static_cast<int>(Input::Features)]; made.made) {
        report.features = tovals::bench::FeatureWorkbookInfo{made.info.value("sheetXmlBytes", std::uint64_t{0}),
                                                             made.info.value("fileBytes", std::uint64_t{0}),
                                                             made.info.value("jsonBytes", std::uint64_t{0}),
                                                             made.info.value("description", std::string())};
    }
    if (const MadeInput& made = inputs[static_cast<int>(Input::Document)]; made.made) {
        report.document = tovals::bench::DocumentInfo{made.info.value("documentXmlBytes", std::uint64_t{0}),
                                                      made.info.value("fileBytes", std::uint64_t{0}),
                                                      made.info.value("description", std::string())};
    }
    // LibreOffice's profile is only a cache for its runs in this one benchmark.
    std::error_code ignored;
    // Matters when --dir was given, as that directory outlives the run; a directory made here is
    // removed whole after the report.
    fs::remove_all(fs::path(dir) / "soffice-profile", ignored);

    std::cout << "\n";
    tovals::bench::printReport(std::cout, report, measurements, {options.runs, cores(), loadAtStart});
    if (ownDir) fs::remove_all(dir);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    // Child mode: runAll's generators and native tasks come back in through here, and runTask's
    // result becomes the exit status. The limit is copied because parseOptions stores it in the
    // options, not in the paths.
    if (!options.only.empty()) {
        tovals::bench::TaskPaths paths = options.paths;
        paths.limitSeconds = options.limitSeconds;
        return tovals::bench::runTask(options.only, paths);
    }
    // Catches what runAll lets through, such as create_directories failing on --dir or a JSON
    // field of the wrong type, and turns it into a message and status 1.
    try {
        return runAll(options);
    } catch (const std::exception& error) {
        std::cerr << "tovals-bench: " << error.what() << "\n";
        return 1;
    }
}
