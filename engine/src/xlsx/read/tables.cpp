#include "xlsx/read/tables.h"

#include "text/xml_scan.h"
#include "tovals/text/number_text.h"

namespace tovals::xlsxread {
namespace {

std::string decodedAttr(const std::vector<XmlAttr>& attrs, std::string_view name) {
  const std::string_view* value = findAttr(attrs, name);
  return value ? decodeXmlEntities(*value) : std::string();
}

long long countAttr(const std::vector<XmlAttr>& attrs, std::string_view name, long long fallback) {
  const std::string_view* value = findAttr(attrs, name);
  if (!value) return fallback;
  const std::optional<long long> count = parseInteger(trimXmlSpace(*value));
  return count && *count >= 0 ? *count : fallback;
}

}  // namespace

std::optional<TableRecord> parseTableXml(std::string_view xml) {
  XmlElement element;
  if (!findElement(xml, "table", element)) return std::nullopt;
  const std::vector<XmlAttr> attrs = parseAttrs(element.open.attrs);
  TableRecord table;
  table.displayName = decodedAttr(attrs, "displayName");
  table.name = decodedAttr(attrs, "name");
  // Either name stands in for a missing other: both name the same table.
  if (table.displayName.empty() && table.name.empty()) return std::nullopt;
  if (table.displayName.empty()) table.displayName = table.name;
  if (table.name.empty()) table.name = table.displayName;
  table.ref = std::string(trimXmlSpace(decodedAttr(attrs, "ref")));
  table.headerRowCount = countAttr(attrs, "headerRowCount", 1);
  table.totalsRowCount = countAttr(attrs, "totalsRowCount", 0);
  table.rawAttrs = element.open.attrs;
  table.rawBody = element.inner;
  if (element.empty()) return table;

  XmlElement columns;
  if (findElement(element.inner, "tableColumns", columns) && !columns.empty()) {
    std::vector<XmlAttr> columnAttrs;
    forEachChild(columns.inner, [&](const XmlElement& column) {
      if (column.open.local != "tableColumn") return;
      parseAttrsInto(column.open.attrs, columnAttrs);
      const std::string_view* id = findAttr(columnAttrs, "id");
      const std::optional<long long> number = id ? parseInteger(trimXmlSpace(*id)) : std::nullopt;
      std::string name = decodedAttr(columnAttrs, "name");
      if (!number || *number < 1 || name.empty()) return;
      table.columns.emplace_back(*number, std::move(name));
    });
  }
  XmlElement styleInfo;
  if (findElement(element.inner, "tableStyleInfo", styleInfo)) {
    table.styleName = decodeXmlEntities(attrValue(styleInfo.open.attrs, "name"));
  }
  return table;
}

void writeTable(JsonWriter& out, const TableRecord& table) {
  out.beginObject();
  out.key("displayName");
  out.string(table.displayName);
  out.key("name");
  out.string(table.name);
  out.key("ref");
  out.string(table.ref);
  out.key("headerRowCount");
  out.integer(table.headerRowCount);
  out.key("totalsRowCount");
  out.integer(table.totalsRowCount);
  out.key("columns");
  out.beginArray();
  for (const auto& [id, name] : table.columns) {
    out.beginObject();
    out.key("id");
    out.integer(id);
    out.key("name");
    out.string(name);
    out.endObject();
  }
  out.endArray();
  if (!table.styleName.empty()) {
    out.key("styleName");
    out.string(table.styleName);
  }
  out.key("rawAttrs");
  out.string(table.rawAttrs);
  out.key("rawBody");
  out.string(table.rawBody);
  out.endObject();
}

}  // namespace tovals::xlsxread
