#include "xlsx/read/formula_groups.h"

#include <array>
#include <cstddef>

#include "text/ascii_case.h"
#include "xlsx/read/formula_references.h"

namespace tovals::xlsxread {

namespace {

bool isIdentifierStart(char c) {
  return isAsciiUpper(c) || (c >= 'a' && c <= 'z') || c == '_' || c == '\\' || c == '$';
}
bool isIdentifierPart(char c) { return isIdentifierStart(c) || isAsciiDigit(c) || c == '.'; }

// Functions whose answer depends on the cell they stand in, or that turn text into references.
bool isPositionFunction(std::string_view name) {
  constexpr std::string_view kPrefix = "_xlfn.";
  if (name.size() > kPrefix.size() && equalsAsciiCaseless(name.substr(0, kPrefix.size()), kPrefix)) name.remove_prefix(kPrefix.size());
  constexpr std::array<std::string_view, 8> kNames = {"row", "column", "indirect", "offset", "cell", "address", "info", "formulatext"};
  for (std::string_view known : kNames) {
    if (equalsAsciiCaseless(name, known)) return true;
  }
  return false;
}

struct CellRef {
  ReferencePart column, row;
};

// The reference that is exactly `token` (A1, $A$1, A$1, $A1), written so that it comes back the same.
std::optional<CellRef> readCellRef(std::string_view token) {
  CellRef ref;
  std::size_t pos = 0;
  if (!readColumnPart(token, pos, ref.column) || !readRowPart(token, pos, ref.row) || pos != token.size()) return std::nullopt;
  return ref;
}

}  // namespace

std::optional<std::string> formulaShape(std::string_view text, long long row, long long column) {
  if (text.empty() || text[0] != '=') return std::nullopt;
  std::string key;
  key.reserve(text.size() + 16);
  std::size_t literalStart = 0;
  bool lastWasRef = false;
  bool rangeOpen = false;
  int refs = 0;
  std::size_t i = 1;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      // A string, or a quoted sheet name: up to the closing quote, a doubled quote standing for itself.
      std::size_t end = i + 1;
      for (;;) {
        if (end >= text.size()) return std::nullopt;
        if (text[end] == c) {
          if (end + 1 < text.size() && text[end + 1] == c) end += 2;
          else break;
        } else {
          ++end;
        }
      }
      if (rangeOpen) return std::nullopt;
      i = end + 1;
      lastWasRef = false;
      continue;
    }
    if (isIdentifierStart(c)) {
      std::size_t end = i + 1;
      while (end < text.size() && isIdentifierPart(text[end])) ++end;
      const char next = end < text.size() ? text[end] : '\0';
      const std::string_view token = text.substr(i, end - i);
      const std::optional<CellRef> ref = (next == '(' || next == '!') ? std::nullopt : readCellRef(token);
      if (ref) {
        key.append(text.substr(literalStart, i - literalStart));
        key.push_back('\0');
        key.push_back(ref->column.absolute ? '$' : 'c');
        key += std::to_string(ref->column.absolute ? ref->column.value : ref->column.value - column);
        key.push_back(ref->row.absolute ? '$' : 'r');
        key += std::to_string(ref->row.absolute ? ref->row.value : ref->row.value - row);
        key.push_back('\0');
        literalStart = end;
        ++refs;
        lastWasRef = true;
        rangeOpen = false;
      } else {
        if (rangeOpen) return std::nullopt;
        if (next == '(') {
          if (token.find('$') != std::string_view::npos || isPositionFunction(token)) return std::nullopt;
        } else if (next == '!') {
          if (token.find('$') != std::string_view::npos) return std::nullopt;
        } else if (!equalsAsciiCaseless(token, "true") && !equalsAsciiCaseless(token, "false")) {
          // A name, a whole column, or something else not known to move with the cell.
          return std::nullopt;
        }
        lastWasRef = false;
      }
      i = end;
      continue;
    }
    if (c == ':') {
      if (!lastWasRef || rangeOpen) return std::nullopt;
      rangeOpen = true;
      ++i;
      continue;
    }
    // Structured or external references, error values and spills, intersections.
    if (c == '[' || c == ']' || c == '#' || c == '@') return std::nullopt;
    if (rangeOpen && c != ' ') return std::nullopt;
    if (isAsciiDigit(c)) {
      // A number, exponent included, so that "1E5" is not read as a reference.
      std::size_t end = i + 1;
      while (end < text.size() && (isAsciiDigit(text[end]) || text[end] == '.')) ++end;
      if (end < text.size() && (text[end] == 'E' || text[end] == 'e') && end + 1 < text.size() &&
          (isAsciiDigit(text[end + 1]) || text[end + 1] == '+' || text[end + 1] == '-')) {
        end += 2;
        while (end < text.size() && isAsciiDigit(text[end])) ++end;
      }
      if (end < text.size() && isIdentifierStart(text[end])) return std::nullopt;
      i = end;
      lastWasRef = false;
      continue;
    }
    if (c != ' ') lastWasRef = false;
    ++i;
  }
  if (rangeOpen || refs == 0) return std::nullopt;
  key.append(text.substr(literalStart));
  return key;
}

FormulaGroups::Joined FormulaGroups::join(std::string shape) {
  auto [found, added] = ids_.try_emplace(std::move(shape));
  if (added) {
    found->second.assign(kFormulaGroupPrefix);
    found->second += std::to_string(next_++);
  }
  return Joined{found->second, added};
}

}  // namespace tovals::xlsxread
