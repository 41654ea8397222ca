#pragma once
// xl/metadata.xml: the one cell metadata record the sheets point at (cm="1"), which marks a cell's
// array formula as a dynamic array that spills.
#include <string>

namespace tovals::xlsxwrite {

std::string buildCellMetadataXml();

}  // namespace tovals::xlsxwrite
