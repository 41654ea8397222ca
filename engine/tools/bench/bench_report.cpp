/*
 * Turns the collected measurements into the printed report. printReport writes the conditions of
 * the run and then a section for each input present, made of a table of measurements chosen by
 * their key and a table of ratios between medians. A figure that is missing travels as an empty
 * optional through quotient into its ratio row, where it prints as n/a, so one failed task does
 * not stop the rest. No state is kept between calls.
 */
#include "bench_report.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>

#include "bench_features.h"
#include "bench_workbook.h"

namespace tovals::bench {
namespace {

// The comparison a ratio has to satisfy. None marks a row shown for information, printed with
// neither target nor verdict.
enum class Goal { None, AtLeast, Above, AtMost, Below };

struct RatioRow {
    const char* label;
    // Empty when a measurement behind the ratio is missing or its divisor is not positive.
    std::optional<double> value;
    Goal goal;
    double target;
};

// `pattern` must take exactly one double. A result longer than 63 characters is cut.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Text that already fills the width comes back unchanged, so a label of 48 characters or more runs
// straight into the next column.
std::string pad(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// A failed measurement counts as absent, so callers have a single null to test. The pointer refers
// into `measurements` and is valid only as long as that vector is unchanged.
const Measurement* find(const std::vector<Measurement>& measurements, const std::string& key) {
    for (const Measurement& m : measurements) {
        if (m.key == key && m.available()) return &m;
    }
    return nullptr;
}

std::optional<double> medianSeconds(const std::vector<Measurement>& measurements, const std::string& key) {
    const Measurement* m = find(measurements, key);
    if (!m) return std::nullopt;
    return median(m->seconds);
}

// One reading of 0 or less drops the whole figure, because the tasks report 0 for memory they
// could not read: {51200, 0, 51300} gives no value instead of a median of 51200.
std::optional<double> medianKb(const std::vector<long>& values) {
    if (values.empty() || *std::min_element(values.begin(), values.end()) <= 0) return std::nullopt;
    return median(std::vector<double>(values.begin(), values.end()));
}

std::optional<double> peakKb(const std::vector<Measurement>& measurements, const std::string& key) {
    const Measurement* m = find(measurements, key);
    return m ? medianKb(m->peakKb) : std::nullopt;
}

// A missing operand or a divisor of 0 gives no value, which keeps infinities out of the table.
std::optional<double> quotient(std::optional<double> a, std::optional<double> b) {
    if (!a || !b || *b <= 0) return std::nullopt;
    return *a / *b;
}

std::string goalText(Goal goal, double target) {
    switch (goal) {
        case Goal::AtLeast: return ">= " + format("%g", target) + "x";
        case Goal::Above: return "> " + format("%g", target) + "x";
        case Goal::AtMost: return "<= " + format("%g", target) + "x";
        case Goal::Below: return "< " + format("%g", target) + "x";
        case Goal::None: return "";
    }
    // Reached only by a value outside the enumerators. Without a default label, a compiler can
    // warn when a new goal is left out of the switch.
    return "";
}

// Compares the unrounded value, while the table shows two decimals: 3.999 is printed as 4.00x and
// still passes Below 4, but exactly 4 misses it.
bool meets(Goal goal, double value, double target) {
    switch (goal) {
        case Goal::AtLeast: return value >= target;
        case Goal::Above: return value > target;
        case Goal::AtMost: return value <= target;
        case Goal::Below: return value < target;
        case Goal::None: return true;
    }
    return true;
}

}  // namespace

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    // Stays empty when the file cannot be opened; otherwise it takes the first field, the
    // one-minute figure.
    std::string oneMinute;
    in >> oneMinute;
    return oneMinute.empty() ? "unknown" : oneMinute;
}

// Works on its own copy because it sorts. An even count averages the two middle values: {3, 1, 2,
// 10} gives 2.5. An empty list gives 0, so callers that must tell "none" from 0 check beforehand.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

namespace {

enum class Section { Workbook, Features, Document };

// rfind from position 0 can match only at the very start, which makes it a prefix test. Any key
// without a known prefix lands in the workbook section, so a new group of tasks needs its own
// branch here.
Section sectionOf(const std::string& key) {
    if (key.rfind("features-", 0) == 0) return Section::Features;
    if (key.rfind("docx-", 0) == 0) return Section::Document;
    return Section::Workbook;
}

std::string megabytes(std::uint64_t bytes) { return format("%.1f MB", static_cast<double>(bytes) / 1e6); }

void printMeasurements(std::ostream& out, const std::vector<Measurement>& measurements, Section section) {
    out << pad("measurement", 48) << pad("median s", 11) << pad("peak RSS", 12) << pad("call adds", 12) << "note\n";
    for (const Measurement& m : measurements) {
        if (sectionOf(m.key) != section) continue;
        out << pad(m.label, 48);
        // A failed measurement keeps its row and shows the reason where the figures would stand.
        if (!m.available()) {
            out << "not available: " << m.error << "\n";
            continue;
        }
        out << pad(format("%.3f", median(m.seconds)), 11);
        const std::optional<double> peak = medianKb(m.peakKb);
        const std::optional<double> base = medianKb(m.baseKb);
        // The readings are in units of 1024 bytes and the table's MB is 10^6 bytes, hence both
        // factors: 100000 kB prints as 102 MB.
        out << pad(peak ? format("%.0f MB", *peak * 1024 / 1e6) : "-", 12);
        // The difference of two medians, not the median of the differences per run. Without a base
        // reading the column shows a dash.
        out << pad(peak && base ? format("%.0f MB", (*peak - *base) * 1024 / 1e6) : "-", 12);
        out << m.note << "\n";
    }
}

// A row with a goal but no value says "not measured" and not MISS, so a tool that is not installed
// does not look like a missed target.
void printRatios(std::ostream& out, const std::vector<RatioRow>& ratios) {
    out << "\n" << pad("ratio", 48) << pad("value", 10) << pad("target", 10) << "result\n";
    for (const RatioRow& row : ratios) {
        out << pad(row.label, 48);
        if (!row.value) {
            out << pad("n/a", 10) << pad(goalText(row.goal, row.target), 10)
                << (row.goal == Goal::None ? "" : "not measured") << "\n";
            continue;
        }
        out << pad(format("%.2fx", *row.value), 10) << pad(goalText(row.goal, row.target), 10);
        if (row.goal != Goal::None) out << (meets(row.goal, *row.value, row.target) ? "PASS" : "MISS");
        out << "\n";
    }
}

// Peak RSS of a measurement over the size of the XML it reads or writes.
std::optional<double> memoryRatio(const std::vector<Measurement>& measurements, const std::string& key,
                                  std::uint64_t xmlBytes) {
    // Brought to the unit of the peak reading: 102400000 bytes of XML are 100000 kB, and a peak of
    // 400000 kB over that gives 4.
    const double xmlKb = static_cast<double>(xmlBytes) / 1024;
    return quotient(peakKb(measurements, key), xmlKb > 0 ? std::optional<double>(xmlKb) : std::nullopt);
}

// Time of `key` over time of `than`. For a "times faster" row the rival goes first: 6 s for
// SheetJS against 0.3 s native gives 20.
std::optional<double> slower(const std::vector<Measurement>& measurements, const char* key, const char* than) {
    return quotient(medianSeconds(measurements, key), medianSeconds(measurements, than));
}

void printWorkbookSection(std::ostream& out, const WorkbookInfo& workbook,
                          const std::vector<Measurement>& measurements) {
    printMeasurements(out, measurements, Section::Workbook);
    const auto memory = [&](const char* key) { return memoryRatio(measurements, key, workbook.sheetXmlBytes); };
    // The rows with a target come first and get a verdict; the Goal::None rows after them ignore
    // the 0 in the last column.
    const std::vector<RatioRow> ratios = {
        {"native read vs SheetJS read (times faster)", slower(measurements, "read-sheetjs", "read-native"),
         Goal::AtLeast, 15},
        {"native write vs libxlsxwriter (times faster)", slower(measurements, "write-xlsxwriter", "write-native"),
         Goal::Above, 1},
        {"wasm read vs native read (times slower)", slower(measurements, "read-wasm", "read-native"), Goal::AtMost,
         2},
        {"wasm write vs native write (times slower)", slower(measurements, "write-wasm", "write-native"),
         Goal::AtMost, 2},
        {"native read peak RSS / sheet XML", memory("read-native"), Goal::Below, 4},
        {"native write peak RSS / sheet XML", memory("write-native"), Goal::Below, 4},
        {"native write vs SheetJS write (times faster)", slower(measurements, "write-sheetjs", "write-native"),
         Goal::None, 0},
        {"native read / inflate floor (times slower)", slower(measurements, "read-native", "inflate-floor"),
         Goal::None, 0},
        {"native write / deflate floor (times slower)", slower(measurements, "write-native", "deflate-floor"),
         Goal::None, 0},
    };
    printRatios(out, ratios);
}

void printFeatureSection(std::ostream& out, const FeatureWorkbookInfo& features,
                         const std::vector<Measurement>& measurements) {
    out << "Feature workbook: " << kFeatureSheets << " sheets of " << kFeatureRows << " rows x " << kFeatureColumns
        << " columns, sheet XML " << megabytes(features.sheetXmlBytes) << ", file " << megabytes(features.fileBytes)
        << " (our buildXlsx), snapshot JSON " << megabytes(features.jsonBytes) << "\n"
        << "  with " << features.description << "\n\n";
    printMeasurements(out, measurements, Section::Features);
    const auto memory = [&](const char* key) { return memoryRatio(measurements, key, features.sheetXmlBytes); };
    const std::vector<RatioRow> ratios = {
        {"native read vs SheetJS read (times faster)",
         slower(measurements, "features-read-sheetjs", "features-read-native"), Goal::None, 0},
        {"wasm read vs native read (times slower)",
         slower(measurements, "features-read-wasm", "features-read-native"), Goal::None, 0},
        {"wasm write vs native write (times slower)",
         slower(measurements, "features-write-wasm", "features-write-native"), Goal::None, 0},
        {"native read peak RSS / sheet XML", memory("features-read-native"), Goal::None, 0},
        {"native write peak RSS / sheet XML", memory("features-write-native"), Goal::None, 0},
    };
    printRatios(out, ratios);
}

// The LibreOffice figure spans a whole program run, start-up included, while the native one times
// a single call in a running process. The ratio has to be read with that in mind.
void printDocumentSection(std::ostream& out, const DocumentInfo& document,
                          const std::vector<Measurement>& measurements) {
    out << "Word document: " << document.description << ", word/document.xml "
        << megabytes(document.documentXmlBytes) << ", file " << megabytes(document.fileBytes)
        << " (our ZIP writer)\n\n";
    printMeasurements(out, measurements, Section::Document);
    const std::vector<RatioRow> ratios = {
        {"wasm read vs native read (times slower)", slower(measurements, "docx-read-wasm", "docx-read-native"),
         Goal::None, 0},
        {"native read vs LibreOffice (times faster)",
         slower(measurements, "docx-read-soffice", "docx-read-native"), Goal::None, 0},
        {"native read peak RSS / document XML",
         memoryRatio(measurements, "docx-read-native", document.documentXmlBytes), Goal::None, 0},
    };
    printRatios(out, ratios);
}

}  // namespace

void printReport(std::ostream& out, const ReportInputs& inputs, const std::vector<Measurement>& measurements,
                 const RunInfo& run) {
    if (inputs.workbook) {
        const WorkbookInfo& workbook = *inputs.workbook;
        out << "XLSX benchmark: " << kRows << " rows x " << kColumns << " columns, sheet XML "
            << format("%.1f MB", static_cast<double>(workbook.sheetXmlBytes) / 1e6) << ", file "
            << format("%.1f MB", static_cast<double>(workbook.fileBytes) / 1e6) << " (libxlsxwriter "
            << workbook.xlsxwriterVersion << "), snapshot JSON "
            << format("%.1f MB", static_cast<double>(workbook.jsonBytes) / 1e6) << "\n";
    }
    // The closing load average is read here, at the moment of printing, so this function has to be
    // called after the last run has finished.
    out << "nproc " << run.cores << ", load average " << run.loadAtStart << " at the start and " << loadAverage()
        << " at the end; each figure is the median of " << run.runs << " run" << (run.runs == 1 ? "" : "s")
        << ", each run in a process of its own; MB = 10^6 bytes\n\n";
    bool first = true;
    // Puts a blank line between sections but not before the first, since the lines above already
    // end with one.
    const auto separate = [&] {
        if (!first) out << "\n";
        first = false;
    };
    if (inputs.workbook) {
        separate();
        printWorkbookSection(out, *inputs.workbook, measurements);
    }
    if (inputs.features) {
        separate();
        printFeatureSection(out, *inputs.features, measurements);
    }
    if (inputs.document) {
        separate();
        printDocumentSection(out, *inputs.document, measurements);
    }
}

}  // namespace tovals::bench
