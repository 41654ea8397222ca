#include "xlsx/read/sheet_protection.h"

namespace tovals::xlsxread {

void writeSheetProtection(JsonWriter& out, const XmlElement& sheetProtection) {
  out.key("protection");
  out.beginObject();
  out.key("locked");
  out.boolean(isXmlTrue(trimXmlSpace(attrValue(sheetProtection.open.attrs, "sheet"))));
  out.key("rawAttrs");
  out.string(sheetProtection.open.attrs);
  out.endObject();
}

}  // namespace tovals::xlsxread
