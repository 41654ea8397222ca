#pragma once
// The parts of a cell reference inside formula text ("$AB" and "12" of "$AB12"), as the shared-formula
// mover and the grid's formula groups read them: capital letters only and rows without a leading zero,
// so that a part read and written again is the text it was.
#include <cstddef>
#include <string_view>

namespace tovals::xlsxread {

inline constexpr long long kGridColumns = 16384;
inline constexpr long long kGridRows = 1048576;

inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }

struct ReferencePart {
  bool absolute = false;
  long long value = -1;  // 0-based column or row
};

// "$AB" or "AB" at `pos`: a column of at most three capital letters within the grid. On success `pos`
// moves past it.
inline bool readColumnPart(std::string_view text, std::size_t& pos, ReferencePart& part) {
  std::size_t p = pos;
  part.absolute = p < text.size() && text[p] == '$';
  if (part.absolute) ++p;
  long long n = 0;
  std::size_t letters = 0;
  while (p < text.size() && isAsciiUpper(text[p]) && letters < 4) {
    n = n * 26 + (text[p] - 'A' + 1);
    ++p;
    ++letters;
  }
  if (letters == 0 || letters > 3 || n > kGridColumns) return false;
  part.value = n - 1;
  pos = p;
  return true;
}

// "$12" or "12" at `pos`: a row within the grid. On success `pos` moves past it.
inline bool readRowPart(std::string_view text, std::size_t& pos, ReferencePart& part) {
  std::size_t p = pos;
  part.absolute = p < text.size() && text[p] == '$';
  if (part.absolute) ++p;
  if (p >= text.size() || !isAsciiDigit(text[p]) || text[p] == '0') return false;
  long long n = 0;
  while (p < text.size() && isAsciiDigit(text[p])) {
    n = n * 10 + (text[p] - '0');
    if (n > kGridRows) return false;
    ++p;
  }
  part.value = n - 1;
  pos = p;
  return true;
}

}  // namespace tovals::xlsxread
