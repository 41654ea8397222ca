#pragma once
// A1 references: column letters, cell references and two-cell ranges, 0-based inside the engine.
#include <optional>
#include <string>
#include <string_view>

namespace tovals {

struct CellRange {
  long long startRow = 0;
  long long endRow = 0;
  long long startColumn = 0;
  long long endColumn = 0;
};

// 1-based column number to letters: 1 "A", 26 "Z", 27 "AA", 703 "AAA"; n <= 0 gives "".
std::string colIndexToLetters(long long column1);
void appendColumnLetters(std::string& out, long long column1);
// 0-based row and column to "B3".
std::string a1Ref(long long row0, long long col0);
void appendA1Ref(std::string& out, long long row0, long long col0);

// The leading capital letters as a 0-based column; -1 when the reference starts with anything else.
long long a1ToCol(std::string_view ref);
// Capital letters then digits ("C4") to 0-based row and column; nothing for any other form.
std::optional<std::pair<long long, long long>> parseCellA1(std::string_view ref);
// Exactly "A1:C4" (capital letters and digits, no "$", no sheet), ends ordered so start <= end.
std::optional<CellRange> parseRangeA1(std::string_view ref);

}  // namespace tovals
