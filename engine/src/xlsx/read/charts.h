#pragma once
// What a chart part says that the app can show: its kind, its title and the block of cells its data
// comes from. And whether the part may be written back as it came (see chartPartIsSchemaValid).
#include <optional>
#include <string>
#include <string_view>

namespace tovals::xlsxread {

struct ChartCells {
  long long startRow = 0, endRow = 0, startColumn = 0, endColumn = 0;  // 0-based, inclusive
  bool operator==(const ChartCells&) const = default;
};

// A reference of a series formula: the sheet it names (unquoted; empty when it names none) and its cells.
struct ChartReference {
  std::string sheetName;
  ChartCells cells;
};

struct ChartSummary {
  std::string chartType = "bar";  // "bar", "line" or "pie": the nearest of the three for other kinds
  std::string title;
  std::optional<ChartReference> data;  // the first series' categories and every series' values
  bool knownKind = false;              // a plot of a kind listed above was found
};

// The bounding block of a series formula ("Sheet1!$A$2:$A$5", "'Q1 ''25'!B2",
// "('S'!$A$1:$A$2,'S'!$A$4)"): only the references on the first one's sheet count. Nothing for
// defined names, external books, whole rows or columns and anything outside the sheet's limits.
std::optional<ChartReference> parseChartFormula(std::string_view formula);

// A chart part that is missing pieces or of an unknown kind reads as a bar chart without title or data.
ChartSummary readChartSummary(std::string_view chartXml);

// A conservative check of the chart part against the order and required elements of the chart
// schema, for the chart kinds, axes and containers it knows; anything it does not know (markup
// compatibility blocks, foreign attributes, other chart kinds) counts as not valid. A part that
// fails is not written back verbatim: other programs reject the whole file for one bad part.
bool chartPartIsSchemaValid(std::string_view chartXml);

}  // namespace tovals::xlsxread
