#pragma once
// Table parts: the fields the snapshot shows plus the element's text, kept verbatim to be written back.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json_writer.h"

namespace tovals::xlsxread {

struct TableRecord {
  std::string displayName, name, ref, styleName;
  long long headerRowCount = 1, totalsRowCount = 0;
  std::vector<std::pair<long long, std::string>> columns;  // id, name
  std::string_view rawAttrs, rawBody;  // views into the part's text
};

// The first <table> of the part; nothing when there is none or it has neither displayName nor name.
std::optional<TableRecord> parseTableXml(std::string_view xml);
void writeTable(JsonWriter& out, const TableRecord& table);

}  // namespace tovals::xlsxread
