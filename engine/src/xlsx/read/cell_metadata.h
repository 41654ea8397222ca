#pragma once
// xl/metadata.xml: which cell metadata records (a cell's cm="n") mark its array formula as a dynamic
// array, one that spills and resizes, rather than a legacy array fixed to its range.
#include <string_view>
#include <vector>

namespace tovals::xlsxread {

// By cm - 1: true for a record whose metadata type is the dynamic-array property with fDynamic set
// (or not said). Empty for a part without cell metadata.
std::vector<bool> dynamicArrayRecords(std::string_view metadataXml);

}  // namespace tovals::xlsxread
