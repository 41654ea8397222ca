#pragma once
// A worksheet's <autoFilter> into the snapshot's filter record: its range and the value and
// operator filters of its columns.
#include <string>

#include "text/xml_scan.h"

namespace tovals::xlsxread {

// The record's JSON; the empty text when the element has no readable ref.
std::string autoFilterJson(const XmlElement& autoFilter);

}  // namespace tovals::xlsxread
