#pragma once
// Numbers and references as XML text, appended without temporary strings.
#include <charconv>
#include <string>

#include "tovals/text/number_text.h"

namespace tovals::xlsxwrite {

inline void appendInt(std::string& out, long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

// Shortest round-trip decimal; non-finite values are written as 0 so an attribute is never empty.
inline void appendDecimal(std::string& out, double value) {
    if (!appendNumber(out, value)) out.push_back('0');
}

// 0-based row and column as "B3".
void appendCellRef(std::string& out, long long row0, long long col0);

// An attribute with a number value: ` name="value"`.
inline void appendIntAttribute(std::string& out, std::string_view name, long long value) {
    out.push_back(' ');
    out.append(name);
    out += "=\"";
    appendInt(out, value);
    out.push_back('"');
}

}  // namespace tovals::xlsxwrite
