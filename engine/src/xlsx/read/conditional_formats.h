#pragma once
// <conditionalFormatting> blocks of a worksheet into the sheet's rule list: cell-value rules (their
// style resolved through the differential formats), colour scales and data bars.
#include <string>
#include <string_view>
#include <vector>

#include "text/xml_scan.h"
#include "xlsx/read/differential_formats.h"

namespace tovals::xlsxread {

// The JSON list of rules, in document order; the empty text when no rule reads. Blocks without a
// readable range and rules of other kinds or without a numeric priority are left out.
std::string conditionalFormatsJson(const std::vector<XmlElement>& blocks, const std::vector<DifferentialFormat>& dxfs);

}  // namespace tovals::xlsxread
