#pragma once
// Attribute values as the reader interprets them.
#include <optional>
#include <string_view>

#include "tovals/text/number_text.h"

namespace tovals::xlsxread {

// Digits with an optional decimal fraction ("11", "10.5"); anything else gives nothing.
inline std::optional<double> parseDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == 0) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == fraction) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  return parseNumber(text);
}

// A boolean property element such as <b/>, <b val="1"/>, <b val="true"/> (on) or <b val="0"/> (off).
inline bool isOnProperty(std::string_view val, bool hasVal) {
  return !hasVal || val == "1" || val == "true";
}

}  // namespace tovals::xlsxread
