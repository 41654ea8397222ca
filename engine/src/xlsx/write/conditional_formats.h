#pragma once
// The sheet's `<conditionalFormatting>` blocks, one per written rule, each with its one `<cfRule>`,
// and the rules' 2009 extensions (x14 data bars and icon sets) for the worksheet's extension list.
#include <string>
#include <vector>

#include "xlsx/write/differential_formats.h"
#include "xlsx/write/snapshot_json.h"

namespace tovals::xlsxwrite {

// From `sheet.conditionalFormatting`, in list order. Styled rules append their format to `dxfs`
// (numbered across the workbook, never shared). A rule without a usable range, of an unknown type, or
// whose content cannot be written valid (an unknown operator, a missing value, fewer than two colour
// stops) is left out; a range that is unusable is dropped from its rule. The rules' extensions are
// appended to `extensions` (x14:conditionalFormatting elements) for appendConditionalFormatExtensions.
void appendConditionalFormatting(std::string& out, const JsonValue* sheet, std::vector<DxfEntry>& dxfs,
                                 std::string* extensions = nullptr);

// `<extLst>` with the gathered x14:conditionalFormatting elements; nothing when there are none.
void appendConditionalFormatExtensions(std::string& out, const std::string& extensions);

// One `<cfRule>`, or "" for a rule that is not written. A styled rule takes the format number
// `dxfs.size()` and appends its format. `anchor` is the top-left cell of the rule's first range, which
// the formulas of text, blank, error and date rules refer to.
std::string buildCfRuleXml(const JsonValue& rule, std::vector<DxfEntry>& dxfs, std::string_view anchor = "A1",
                           std::string_view extensionId = {});

}  // namespace tovals::xlsxwrite
