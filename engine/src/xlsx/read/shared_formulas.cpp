#include "xlsx/read/shared_formulas.h"

#include <cstddef>

namespace tovals::xlsxread {

namespace {

constexpr long long kColumns = 16384;
constexpr long long kRows = 1048576;

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return isUpper(c) || (c >= 'a' && c <= 'z'); }

// Letters, digits, "_", ".", "\", "$" and any byte of a multi-byte character: the run a name,
// a function, a sheet name or a reference is made of.
bool isWordChar(char c) {
  return isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '\\' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

struct Part {
  bool absolute = false;
  long long value = -1;  // 0-based column or row
};

// "$AB" or "AB": a column of at most three capital letters within the grid.
bool readColumn(std::string_view text, std::size_t& pos, Part& part) {
  std::size_t p = pos;
  part.absolute = p < text.size() && text[p] == '$';
  if (part.absolute) ++p;
  long long n = 0;
  std::size_t letters = 0;
  while (p < text.size() && isUpper(text[p]) && letters < 4) {
    n = n * 26 + (text[p] - 'A' + 1);
    ++p;
    ++letters;
  }
  if (letters == 0 || letters > 3 || n > kColumns) return false;
  part.value = n - 1;
  pos = p;
  return true;
}

// "$12" or "12": a row within the grid.
bool readRow(std::string_view text, std::size_t& pos, Part& part) {
  std::size_t p = pos;
  part.absolute = p < text.size() && text[p] == '$';
  if (part.absolute) ++p;
  if (p >= text.size() || !isDigit(text[p]) || text[p] == '0') return false;
  long long n = 0;
  while (p < text.size() && isDigit(text[p])) {
    n = n * 10 + (text[p] - '0');
    if (n > kRows) return false;
    ++p;
  }
  part.value = n - 1;
  pos = p;
  return true;
}

void appendColumn(std::string& out, const Part& part) {
  if (part.absolute) out.push_back('$');
  char letters[4];
  int count = 0;
  for (long long n = part.value + 1; n > 0; n = (n - 1) / 26) letters[count++] = static_cast<char>('A' + (n - 1) % 26);
  while (count > 0) out.push_back(letters[--count]);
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
  if (readColumn(text, p, column)) {
    std::size_t q = p;
    if (readRow(text, q, row) && q == end) {
      kind = RefKind::Cell;
      pos = q;
      return true;
    }
    // "A:C", the whole columns, when the word is the column alone.
    if (p == end && next == ':') {
      std::size_t r = end + 1;
      if (readColumn(text, r, endColumn) && r == wordEnd(text, end + 1)) {
        kind = RefKind::Columns;
        pos = r;
        return true;
      }
    }
    return false;
  }
  p = pos;
  if (readRow(text, p, row) && p == end && next == ':') {
    std::size_t r = end + 1;
    if (readRow(text, r, endRow) && r == wordEnd(text, end + 1)) {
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
            if (!moved(column, columns, kColumns) || !moved(row, rows, kRows)) return std::nullopt;
            appendColumn(out, column);
            appendRow(out, row);
            break;
          case RefKind::Columns:
            if (!moved(column, columns, kColumns) || !moved(endColumn, columns, kColumns)) return std::nullopt;
            appendColumn(out, column);
            out.push_back(':');
            appendColumn(out, endColumn);
            break;
          case RefKind::Rows:
            if (!moved(row, rows, kRows) || !moved(endRow, rows, kRows)) return std::nullopt;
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
      if (isDigit(c) && end < formula.size() && (formula[end] == '+' || formula[end] == '-') &&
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
