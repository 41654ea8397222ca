#pragma once
// The <dxfs> list of xl/styles.xml: the formats conditional rules point at by dxfId. Only what a
// cell-value rule's style can hold is kept; colours stay the file's ARGB text.
#include <string>
#include <string_view>
#include <vector>

namespace tovals::xlsxread {

struct DifferentialFormat {
  bool bold = false;
  bool italic = false;
  std::string fontColor;  // rgb of the font's <color>
  std::string fillColor;  // rgb of the fill's <bgColor>, else <fgColor>
};

std::vector<DifferentialFormat> parseDifferentialFormats(std::string_view stylesXml);

}  // namespace tovals::xlsxread
