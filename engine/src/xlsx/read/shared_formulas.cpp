#include "xlsx/read/shared_formulas.h"

#include <cstddef>

#include "tovals/text/a1.h"
#include "xlsx/read/formula_references.h"

namespace tovals::xlsxread {

namespace {

bool isLetter(char c) { return isAsciiUpper(c) || (c >= 'a' && c <= 'z'); }

// Letters, digits, "_", ".", "\", "$" and any byte of a multi-byte character: the run a name,
// a function, a sheet name or a reference is made of.
bool isWordChar(char c) {
  return isLetter(c) || isAsciiDigit(c) || c == '_' || c == '.' || c == '\\' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

using Part = ReferencePart;

void appendColumn(std::string& out, const Part& part) {
  if (part.absolute) out.push_back('$');
  appendColumnLetters(out, part.value + 1);
}

void appendRow(std::string& out, const Part& part) {
  if (part.absolute) out.push_back('$');
  out += std::to_string(part.value + 1);
}

bool moved(Part& part, long long by, long long limit) {
  if (part.absolute) return true;
  part.value += by;
  return part.value >= 0 && part.value < limit;
}

// The end of a word run starting at `pos`.
std::size_t wordEnd(std::string_view text, std::size_t pos) {
  while (pos < text.size() && isWordChar(text[pos])) ++pos;
  return pos;
}

// One reference at `pos`: a cell (A1), a whole column range (A:C) or a whole row range (1:3). Answers
// false, leaving `pos`, when the text there is not one.
enum class RefKind { Cell, Columns, Rows };

bool readReference(std::string_view text, std::size_t& pos, RefKind& kind, Part& column, Part& row,
                   Part& endColumn, Part& endRow) {
  const std::size_t end = wordEnd(text, pos);
  const char next = end < text.size() ? text[end] : '\0';
  // A function's name or a sheet's: not a reference.
  if (next == '(' || next == '!' || next == '[') return false;
  std::size_t p = pos;
  if (readColumnPart(text, p, column)) {
    std::size_t q = p;
    if (readRowPart(text, q, row) && q == end) {
      kind = RefKind::Cell;
      pos = q;
      return true;
    }
    // "A:C", the whole columns, when the word is the column alone.
    if (p == end && next == ':') {
      std::size_t r = end + 1;
      if (readColumnPart(text, r, endColumn) && r == wordEnd(text, end + 1)) {
        kind = RefKind::Columns;
        pos = r;
        return true;
      }
    }
    return false;
  }
  p = pos;
  if (readRowPart(text, p, row) && p == end && next == ':') {
    std::size_t r = end + 1;
    if (readRowPart(text, r, endRow) && r == wordEnd(text, end + 1)) {
      kind = RefKind::Rows;
      pos = r;
      return true;
    }
  }
  return false;
}

// Copies a quoted run ("text" or 'sheet name', a doubled quote standing for itself) from `pos`.
std::size_t quotedEnd(std::string_view text, std::size_t pos) {
  const char quote = text[pos];
  std::size_t p = pos + 1;
  while (p < text.size()) {
    if (text[p] == quote) {
      if (p + 1 < text.size() && text[p + 1] == quote) {
        p += 2;
        continue;
      }
      return p + 1;
    }
    ++p;
  }
  return text.size();
}

// A bracketed run ([1], Table1[[#This Row],[Amount]]) up to its matching close.
std::size_t bracketEnd(std::string_view text, std::size_t pos) {
  int depth = 0;
  for (std::size_t p = pos; p < text.size(); ++p) {
    if (text[p] == '[') ++depth;
    if (text[p] == ']' && --depth == 0) return p + 1;
  }
  return text.size();
}

}  // namespace

std::optional<std::string> moveFormulaText(std::string_view formula, long long rows, long long columns) {
  std::string out;
  out.reserve(formula.size() + 8);
  std::size_t pos = 0;
  while (pos < formula.size()) {
    const char c = formula[pos];
    if (c == '"' || c == '\'') {
      const std::size_t end = quotedEnd(formula, pos);
      out.append(formula.substr(pos, end - pos));
      pos = end;
      continue;
    }
    if (c == '[') {
      const std::size_t end = bracketEnd(formula, pos);
      out.append(formula.substr(pos, end - pos));
      pos = end;
      continue;
    }
    if (isWordChar(c)) {
      // A word right after a digit-led number's exponent or a "." is part of that number.
      RefKind kind{};
      Part column, row, endColumn, endRow;
      std::size_t p = pos;
      if (readReference(formula, p, kind, column, row, endColumn, endRow)) {
        switch (kind) {
          case RefKind::Cell:
            if (!moved(column, columns, kGridColumns) || !moved(row, rows, kGridRows)) return std::nullopt;
            appendColumn(out, column);
            appendRow(out, row);
            break;
          case RefKind::Columns:
            if (!moved(column, columns, kGridColumns) || !moved(endColumn, columns, kGridColumns)) return std::nullopt;
            appendColumn(out, column);
            out.push_back(':');
            appendColumn(out, endColumn);
            break;
          case RefKind::Rows:
            if (!moved(row, rows, kGridRows) || !moved(endRow, rows, kGridRows)) return std::nullopt;
            appendRow(out, row);
            out.push_back(':');
            appendRow(out, endRow);
            break;
        }
        pos = p;
        continue;
      }
      std::size_t end = wordEnd(formula, pos);
      // A number's exponent sign: "1E+5" goes on as one number.
      if (isAsciiDigit(c) && end < formula.size() && (formula[end] == '+' || formula[end] == '-') &&
          (formula[end - 1] == 'E' || formula[end - 1] == 'e')) {
        end = wordEnd(formula, end + 1);
      }
      out.append(formula.substr(pos, end - pos));
      pos = end;
      continue;
    }
    out.push_back(c);
    ++pos;
  }
  return out;
}

void SharedFormulas::addFirst(std::string_view si, long long row, long long column, std::string_view formula) {
  groups_[std::string(si)] = First{row, column, std::string(formula)};
}

std::optional<std::string> SharedFormulas::textAt(std::string_view si, long long row, long long column) const {
  const auto found = groups_.find(std::string(si));
  if (found == groups_.end()) return std::nullopt;
  const First& first = found->second;
  std::optional<std::string> text = moveFormulaText(first.formula, row - first.row, column - first.column);
  if (!text) return std::nullopt;
  text->insert(text->begin(), '=');
  return text;
}

}  // namespace tovals::xlsxread
