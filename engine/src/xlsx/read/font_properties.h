#pragma once
// Font properties, shared by the fonts of the styles part and the run properties of rich text.
#include <string_view>

#include "xlsx/read/style_record.h"
#include "xlsx/read/theme.h"

namespace tovals::xlsxread {

// The children of a <font> element of the styles part (<b/>, <i/>, <u/>, <strike/>, <sz>, <name>,
// <color>) into `style`; colours resolve fully (indexed, theme, tint).
void readFontProperties(std::string_view fontInner, const ThemeColors& theme, StyleRecord& style);

// A rich-text run's stored properties: either a whole "<rPr ...>...</rPr>" element or the
// attribute text of the legacy empty form (` b="1" sz="11"`).
StyleRecord parseRPrAttrsToStyle(std::string_view rPr, const ThemeColors& theme);

}  // namespace tovals::xlsxread
