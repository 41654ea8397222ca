#pragma once
// The <dxfs> list of xl/styles.xml: the formats conditional rules point at by dxfId. What a rule's
// style can hold is read into fields (colours stay the file's ARGB text); the whole format is also
// kept as written when it can be written back as it stands.
#include <string>
#include <string_view>
#include <vector>

#include "xlsx/read/theme.h"

namespace tovals::xlsxread {

struct DifferentialFormat {
  bool bold = false;
  bool italic = false;
  std::string fontColor;  // rgb of the font's <color>
  std::string fillColor;  // rgb of the fill's <bgColor>, else <fgColor>
  // The same colours as "#rrggbb" with theme, tint and palette colours worked out; "" when none.
  std::string resolvedFontColor;
  std::string resolvedFillColor;
  // The <dxf>'s content as written, when it uses the main namespace without a prefix and only the
  // schema's children in the schema's order; "" otherwise.
  std::string xml;
};

std::vector<DifferentialFormat> parseDifferentialFormats(std::string_view stylesXml, const ThemeColors& theme = {});

}  // namespace tovals::xlsxread
