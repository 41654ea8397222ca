#pragma once
// The printed tables: for each input, one row per measurement (medians over the runs), then the ratios
// with their targets.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tovals::bench {

struct WorkbookInfo {
    std::uint64_t sheetXmlBytes = 0;
    std::uint64_t fileBytes = 0;
    std::uint64_t jsonBytes = 0;
    std::string xlsxwriterVersion;
};

// The feature-heavy workbook, written by our own writer.
struct FeatureWorkbookInfo {
    std::uint64_t sheetXmlBytes = 0;
    std::uint64_t fileBytes = 0;
    std::uint64_t jsonBytes = 0;
    std::string description;  // what it carries, from the generator
};

struct DocumentInfo {
    std::uint64_t documentXmlBytes = 0;
    std::uint64_t fileBytes = 0;
    std::string description;
};

// The inputs that were made for this run; a section is printed only for the inputs present. Which
// section a measurement belongs to is told by its key: "features-...", "docx-..." or the main workbook's.
struct ReportInputs {
    std::optional<WorkbookInfo> workbook;
    std::optional<FeatureWorkbookInfo> features;
    std::optional<DocumentInfo> document;
};

struct Measurement {
    std::string key;    // the task name, e.g. "read-native"
    std::string label;  // what the table shows
    std::vector<double> seconds;
    std::vector<long> peakKb;
    std::vector<long> baseKb;
    std::string note;   // from the last run
    std::string error;  // why there is no figure; empty when every run gave one

    bool available() const { return error.empty() && !seconds.empty(); }
};

// How the figures were taken: a busy machine (a build running beside) slows every one of them.
struct RunInfo {
    int runs = 0;
    int cores = 0;
    std::string loadAtStart;  // one-minute load average
};

double median(std::vector<double> values);

// The one-minute load average, or "unknown".
std::string loadAverage();

void printReport(std::ostream& out, const ReportInputs& inputs, const std::vector<Measurement>& measurements,
                 const RunInfo& run);

}  // namespace tovals::bench
