#pragma once
// The sheet's `<dataValidations>` element.
#include <string>
#include <string_view>

#include "xlsx/write/snapshot_json.h"

namespace tovals::xlsxwrite {

// From `sheet.dataValidations`. An entry of an unknown type, or whose `sqref` holds no usable range,
// is left out; unusable parts of a `sqref` are dropped.
void appendDataValidations(std::string& out, const JsonValue* sheet);

// A formula body as element text: unchanged without `<`, `>` and `&`; else in a CDATA section, or
// escaped when the body itself holds "]]>". Characters XML cannot carry are handled as in all text.
std::string wrapFormulaBody(std::string_view body);

}  // namespace tovals::xlsxwrite
