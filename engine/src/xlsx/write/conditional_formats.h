#pragma once
// The sheet's `<conditionalFormatting>` blocks: one per written rule, each with its one `<cfRule>`.
#include <string>
#include <vector>

#include "xlsx/write/differential_formats.h"
#include "xlsx/write/snapshot_json.h"

namespace tovals::xlsxwrite {

// From `sheet.conditionalFormatting`, in list order. Cell-value rules with a style append their
// format to `dxfs` (numbered across the workbook, never shared). A rule without a usable range, of a
// type other than cell value, colour scale and data bar, or whose content is unusable (an unknown
// operator, a missing value, fewer than two colour stops) is left out; a range that is unusable is
// dropped from its rule.
void appendConditionalFormatting(std::string& out, const JsonValue* sheet, std::vector<DxfEntry>& dxfs);

// One `<cfRule>`, or "" for a rule that is not written. A styled cell-value rule takes the format
// number `dxfs.size()` and appends its format.
std::string buildCfRuleXml(const JsonValue& rule, std::vector<DxfEntry>& dxfs);

}  // namespace tovals::xlsxwrite
