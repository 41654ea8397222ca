#pragma once
// Shared formulas: a run of cells whose formula is one text moved. The file writes the text once, in the
// group's first cell (<f t="shared" si="0" ref="F2:F9">D2*E2</f>); every other cell of the group has an
// empty <f t="shared" si="0"/>. Each of those cells gets its own text: the first cell's, with every
// relative reference moved by the cell's distance from it.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tovals::xlsxread {

// `formula` (without "=") moved down `rows` and right `columns`: relative cell references, whole
// columns and whole rows move, absolute parts ($) stay; strings, sheet names, names, functions and
// structured references are kept as written. Nothing when a reference would leave the grid.
std::optional<std::string> moveFormulaText(std::string_view formula, long long rows, long long columns);

// The groups of one worksheet, by their si, as its cells are read in document order.
class SharedFormulas {
 public:
  // The first cell of group `si`, with its formula text (without "=").
  void addFirst(std::string_view si, long long row, long long column, std::string_view formula);
  // The text of a later cell of group `si` at (row, column), with "=" in front; nothing when the group's
  // first cell was not seen or its text cannot be moved there.
  std::optional<std::string> textAt(std::string_view si, long long row, long long column) const;

 private:
  struct First {
    long long row = 0;
    long long column = 0;
    std::string formula;
  };
  std::unordered_map<std::string, First> groups_;
};

}  // namespace tovals::xlsxread
