#pragma once
// xl/styles.xml: every cell format becomes one style record, its font, fill, border, number format
// and alignment resolved into it.
#include <string_view>
#include <vector>

#include "xlsx/read/differential_formats.h"
#include "xlsx/read/style_record.h"
#include "xlsx/read/theme.h"

namespace tovals::xlsxread {

struct ParsedStyles {
  std::vector<StyleRecord> cellXfs;  // one per <xf> of <cellXfs>, by index
  std::vector<DifferentialFormat> dxfs;  // by dxfId
  const StyleRecord* at(long long index) const {
    return index >= 0 && static_cast<std::size_t>(index) < cellXfs.size() ? &cellXfs[static_cast<std::size_t>(index)]
                                                                            : nullptr;
  }
};

ParsedStyles parseStylesXml(std::string_view xml, const ThemeColors& theme);

// The format code of a built-in number format id; empty when the id is not one we know.
std::string_view builtinNumberFormat(long long id);
// A border style name ("thin", "mediumDashed", "medium-dashed", ...) to its code; 0 when unknown.
int borderStyleCode(std::string_view name);

}  // namespace tovals::xlsxread
