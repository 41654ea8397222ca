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

double median(std::vector<double> values);

void printReport(std::ostream& out, const WorkbookInfo& workbook, const std::vector<Measurement>& measurements,
                 int runs, int cores);

}  // namespace tovals::bench
