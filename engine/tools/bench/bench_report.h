#pragma once
// The printed table: one row per measurement (medians over the runs), then the ratios with their targets.
#include <cstdint>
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

void printReport(std::ostream& out, const WorkbookInfo& workbook, const std::vector<Measurement>& measurements,
                 const RunInfo& run);

}  // namespace tovals::bench
