#pragma once
// A worksheet's <sheetProtection>: whether it locks the sheet, and its attribute text verbatim so the
// password hash and per-action flags survive untouched.
#include "json/json_writer.h"
#include "text/xml_scan.h"

namespace tovals::xlsxread {

// Writes the sheet's "protection" key; present even when the element leaves the sheet unlocked.
void writeSheetProtection(JsonWriter& out, const XmlElement& sheetProtection);

}  // namespace tovals::xlsxread
