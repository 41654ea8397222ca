#pragma once
// A worksheet's <hyperlinks>: external links through the sheet's relationships, internal ones by
// their location.
#include <vector>

#include "json/json_writer.h"
#include "text/xml_scan.h"
#include "package/relationships.h"

namespace tovals::xlsxread {

// Writes the sheet's "hyperlinks" key when at least one link reads.
void writeHyperlinks(JsonWriter& out, const std::vector<XmlElement>& blocks, const std::vector<Relationship>& sheetRels);

}  // namespace tovals::xlsxread
