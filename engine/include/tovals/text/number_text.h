#pragma once
// Numbers as text, the same way in both builds: the shortest decimal that reads back as the same double.
#include <optional>
#include <string>
#include <string_view>

namespace tovals {

// Shortest round-trip form: plain notation for 1e-6 <= |x| < 1e21 and for 0 (negative zero is "0"),
// otherwise scientific with a lower-case e and a signed exponent ("1e+21", "1.5e-7"). This is also
// exactly how JSON writers in the page print numbers. Non-finite values append nothing and return false.
bool appendNumber(std::string& out, double value);
std::string formatNumber(double value);  // "" for non-finite values

// A decimal number as a page script's Number() would read it: white space around is ignored; the text
// must be consumed whole; infinities and NaN give nothing; the empty text gives nothing.
std::optional<double> parseNumber(std::string_view text);

// An integer written with optional sign and digits only (attribute values such as r="12", min="3").
std::optional<long long> parseInteger(std::string_view text);

// The value of one hexadecimal digit (either case), or -1.
inline int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace tovals
