#pragma once
// The colour scheme of xl/theme/theme1.xml, by SpreadsheetML theme index.
#include <array>
#include <string>
#include <string_view>

namespace tovals::xlsxread {

struct ThemeColors {
  std::array<std::string, 12> colors;  // "#rrggbb"; empty when the theme leaves the slot out
  const std::string* at(long long index) const {
    return index >= 0 && index < 12 && !colors[static_cast<std::size_t>(index)].empty()
               ? &colors[static_cast<std::size_t>(index)]
               : nullptr;
  }
};

ThemeColors parseThemeColors(std::string_view xml);

}  // namespace tovals::xlsxread
