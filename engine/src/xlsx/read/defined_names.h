#pragma once
// The <definedNames> block of the workbook part into the snapshot's defined-name list.
#include <string_view>

#include "json/json_writer.h"

namespace tovals::xlsxread {

// Writes the workbook's "definedNames" key when at least one name reads.
void writeDefinedNames(JsonWriter& out, std::string_view workbookXml);

}  // namespace tovals::xlsxread
