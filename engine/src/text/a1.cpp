/*
 * Converts between zero-based row and column numbers and A1 text such as "AB12". Columns count in
 * base 26 without a zero digit, so A is 1 and Z is 26, and the one-based value is shifted by one
 * at the edges. Parsing takes capital letters followed by digits and nothing else.
 */
#include "tovals/text/a1.h"

#include <algorithm>

namespace tovals {

// Takes a one-based column; zero or less appends nothing. For 28, (28 - 1) % 26 = 1 gives 'B',
// then 27 / 26 = 1 gives 'A', and the reversed output is "AB". A long long needs at most 14
// letters, so the buffer suffices.
void appendColumnLetters(std::string& out, long long n) {
  char letters[16];
  int count = 0;
  while (n > 0 && count < 16) {
    long long r = (n - 1) % 26;
    letters[count++] = static_cast<char>('A' + r);
    n = (n - 1) / 26;
  }
  while (count > 0) out.push_back(letters[--count]);
}

std::string colIndexToLetters(long long column1) {
  std::string out;
  appendColumnLetters(out, column1);
  return out;
}

void appendA1Ref(std::string& out, long long row0, long long col0) {
  appendColumnLetters(out, col0 + 1);
  out += std::to_string(row0 + 1);
}

std::string a1Ref(long long row0, long long col0) {
  std::string out;
  appendA1Ref(out, row0, col0);
  return out;
}

// Reads the leading letters and ignores what follows: "AB12" gives 1 * 26 + 2 - 1 = 27. Without a
// leading capital letter the answer is -1.
long long a1ToCol(std::string_view ref) {
  long long column = 0;
  std::size_t i = 0;
  // Beyond 7 letters the value no longer fits any sheet; stop reading rather than overflow.
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 7) column = column * 26 + (ref[i++] - 'A' + 1);
  return i == 0 ? -1 : column - 1;
}

std::optional<std::pair<long long, long long>> parseCellA1(std::string_view ref) {
  std::size_t i = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') ++i;
  // More than 7 letters must fail here, because a1ToCol would stop at the seventh and return a
  // wrong column.
  if (i == 0 || i > 7 || i == ref.size()) return std::nullopt;
  long long row = 0;
  for (std::size_t j = i; j < ref.size(); ++j) {
    // At most 12 digits are taken, which keeps row far from overflow.
    if (ref[j] < '0' || ref[j] > '9' || j - i >= 12) return std::nullopt;
    row = row * 10 + (ref[j] - '0');
  }
  if (row < 1) return std::nullopt;
  return std::make_pair(row - 1, a1ToCol(ref.substr(0, i)));
}

std::optional<CellRange> parseRangeA1(std::string_view ref) {
  auto colon = ref.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto a = parseCellA1(ref.substr(0, colon));
  auto b = parseCellA1(ref.substr(colon + 1));
  if (!a || !b) return std::nullopt;
  // Corners may come in any order: "C5:A2" gives rows 1 to 4 and columns 0 to 2.
  return CellRange{std::min(a->first, b->first), std::max(a->first, b->first), std::min(a->second, b->second),
                   std::max(a->second, b->second)};
}

}  // namespace tovals
