#pragma once
// <conditionalFormatting> blocks of a worksheet into the sheet's rule list: every rule kind of the
// format, its attributes and formulas, its differential style, and its 2009 extension (the x14 form
// of data bars and icon sets), so that a save writes back what the file had.
#include <string>
#include <string_view>
#include <vector>

#include "text/xml_scan.h"
#include "xlsx/read/differential_formats.h"

namespace tovals::xlsxread {

// The JSON list of rules, in document order; the empty text when no rule reads. `extensionBlocks` are
// the x14:conditionalFormatting elements of the sheet's extension list: a rule there whose id a main
// rule names completes that rule; one that no main rule names becomes a rule of its own. Blocks
// without a readable range, rules of an unknown kind, without a numeric priority or whose content
// cannot be written back valid (a colour scale with fewer than two stops) are left out.
std::string conditionalFormatsJson(const std::vector<XmlElement>& blocks, const std::vector<DifferentialFormat>& dxfs,
                                   const std::vector<XmlElement>& extensionBlocks = {});

}  // namespace tovals::xlsxread
