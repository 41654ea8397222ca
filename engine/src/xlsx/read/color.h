#pragma once
// Colours of the styles part: explicit ARGB, automatic, the legacy indexed palette, and theme
// colours, with tint or lumMod/lumOff applied through HSL.
#include <optional>
#include <string>
#include <string_view>

#include "text/xml_scan.h"
#include "xlsx/read/theme.h"

namespace tovals::xlsxread {

// The colour of the first element with local name `tag` in `inner`, as "#rrggbb", or nothing.
std::optional<std::string> resolveXlsxColor(std::string_view inner, std::string_view tag, const ThemeColors& theme);
// The colour an already found colour element gives.
std::optional<std::string> resolveColorElement(const XmlElement& element, const ThemeColors& theme);

// "#rrggbb" with its HSL lightness set to clamp(L * lumMod + lumOff, 0, 1); lower-case result.
std::string applyLuminance(std::string_view color, double lumMod, double lumOff);

// The legacy indexed palette; "#000000" for indices it does not define.
std::string indexedColor(long long index);

}  // namespace tovals::xlsxread
