#pragma once
// Table parts.
#include <string>

#include "xlsx/write/snapshot_json.h"

namespace tovals::xlsxwrite {

// The part of table number `number` (its id when the part is rebuilt). A table read from a file is
// written back from its stored start-tag attributes and body as they stand; when those are missing or
// damaged (not clean XML, or not in the main namespace) the part is rebuilt from the record's fields.
// "" when the record has no usable `ref` either: the table is left out.
std::string buildTableXml(const JsonValue& table, int number);

}  // namespace tovals::xlsxwrite
