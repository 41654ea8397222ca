#pragma once
// The feature-heavy workbook: a few sheets of ordinary data carrying the program's feature records in
// numbers a large real workbook can reach (thousands of links and comments, dozens of rules, pictures).
// Its cells come from benchCell, so the data is the main benchmark's in a smaller block.
#include <string>

namespace tovals::bench {

inline constexpr int kFeatureSheets = 3;
inline constexpr int kFeatureRows = 20000;  // on each sheet: a header row and 19,999 data rows
inline constexpr int kFeatureColumns = 10;

// What the workbook carries, counted over all sheets.
struct FeatureCounts {
    int hyperlinks = 0;
    int comments = 0;
    int conditionalFormats = 0;
    int dataValidations = 0;
    int autoFilters = 0;
    int definedNames = 0;
    int tables = 0;
    int protectedSheets = 0;
    int merges = 0;
    int frozenSheets = 0;
    int pictures = 0;
    int charts = 0;
};

// The workbook as snapshot JSON text; `counts` gets what it holds.
std::string buildFeatureSnapshotJson(FeatureCounts& counts);

// One line for the printed header: "2000 hyperlinks, 1000 comments, ...".
std::string describeFeatures(const FeatureCounts& counts);

}  // namespace tovals::bench
