#pragma once
// Filled-down formulas for the window's spreadsheet component. Its formula worker analyses every formula
// cell again at each recalculation, unless cells that hold one formula moved come as its shared-formula
// groups: the first cell with the text and a group id ("si"), the others with the id alone. The window
// asks the reader for that form (the form of the file and of every other reader stays one text per
// cell); the window gives each cell its own text back when it saves. The window's own grouping (for
// .tovals files) takes the same formulas: cell references, numbers, strings, operators and functions,
// but no names, whole rows or columns, structured or external references, or position functions.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tovals::xlsxread {

// The group ids the reader gives; the window knows them by this beginning.
inline constexpr std::string_view kFormulaGroupPrefix = "~tv";

// The shape of `formula` (with "=") standing at (row, column), 0-based: the same for two cells exactly
// when one's formula is the other's moved. Nothing when the formula may not simply move with its cell.
std::optional<std::string> formulaShape(std::string_view formula, long long row, long long column);

// The groups of one worksheet.
class FormulaGroups {
 public:
  struct Joined {
    std::string_view id;
    bool first = false;  // the group's first cell, which keeps the text
  };
  Joined join(std::string shape);

 private:
  std::unordered_map<std::string, std::string> ids_;
  long long next_ = 0;
};

}  // namespace tovals::xlsxread
