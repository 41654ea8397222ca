/*
 * Converts numbers to and from text independently of the C locale, with double-conversion doing
 * the work for doubles. Parsers answer nullopt unless the whole text is a number in range.
 */
#include "tovals/text/number_text.h"

#include <double-conversion/double-conversion.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tovals {
namespace {

using double_conversion::DoubleToStringConverter;
using double_conversion::StringBuilder;
using double_conversion::StringToDoubleConverter;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// Writes the shortest digits that read back to the same double, in JavaScript notation. NaN and
// infinities append nothing and return false, so formatNumber gives an empty string for them.
bool appendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) return false;
  if (value == 0) {  // also negative zero
    out.push_back('0');
    return true;
  }
  char buffer[32];
  StringBuilder builder(buffer, sizeof buffer);
  DoubleToStringConverter::EcmaScriptConverter().ToShortest(value, &builder);
  int length = builder.position();
  out.append(builder.Finalize(), static_cast<std::size_t>(length));
  return true;
}

std::string formatNumber(double value) {
  std::string out;
  appendNumber(out, value);
  return out;
}

std::optional<double> parseNumber(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  // Blank text must be refused here, because the converter would answer its empty-string value of
  // 0.0 for it.
  if (begin == end) return std::nullopt;
  static const StringToDoubleConverter converter(
      StringToDoubleConverter::ALLOW_HEX | StringToDoubleConverter::ALLOW_LEADING_SPACES |
          StringToDoubleConverter::ALLOW_TRAILING_SPACES,
      0.0, std::nan(""), nullptr, nullptr);
  int processed = 0;
  const int length = static_cast<int>(end - begin);
  double value = converter.StringToDouble(text.data() + begin, length, &processed);
  // Without the trailing-junk flag, "12abc" is rejected. A value such as "1e999" overflows to
  // infinity and is refused too, while "0x10" gives 16.
  if (processed != length || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Accepts one optional sign and decimal digits, with no spaces; a sign alone fails.
std::optional<long long> parseInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    // Tested before multiplying, so value never passes 9,000,000,000,000,000,000. That is below
    // the long long maximum, and negating it is safe from overflow as well.
    if (value > (9'000'000'000'000'000'000LL - (c - '0')) / 10) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

}  // namespace tovals
