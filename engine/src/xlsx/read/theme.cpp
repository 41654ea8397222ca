#include "xlsx/read/theme.h"

#include "text/xml_scan.h"

namespace tovals::xlsxread {
namespace {

// Light before dark, as SpreadsheetML numbers them.
constexpr std::string_view kSlots[12] = {"lt1",     "dk1",     "lt2",     "dk2",     "accent1", "accent2",
                                         "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string lowerHex(std::string_view hex) {
  std::string out = "#";
  for (char c : hex) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return out;
}

}  // namespace

ThemeColors parseThemeColors(std::string_view xml) {
  ThemeColors theme;
  // The scheme proper; a theme without one is searched whole.
  XmlElement scheme;
  const std::string_view doc = findElement(xml, "clrScheme", scheme) ? scheme.inner : xml;
  std::array<bool, 12> seen{};
  std::size_t pos = 0;
  XmlTag tag;
  while (nextTag(doc, pos, tag)) {
    if (tag.kind != XmlTagKind::Open) continue;
    for (std::size_t slot = 0; slot < 12; ++slot) {
      if (seen[slot] || !sameIgnoringCase(tag.local, kSlots[slot])) continue;
      seen[slot] = true;
      const XmlElement element = completeElement(doc, tag);
      XmlElement color;
      if (findElement(element.inner, "srgbClr", color)) {
        const std::string_view val = attrValue(color.open.attrs, "val");
        if (!val.empty()) theme.colors[slot] = lowerHex(val);
      } else if (findElement(element.inner, "sysClr", color)) {
        const std::string_view last = attrValue(color.open.attrs, "lastClr");
        if (!last.empty()) theme.colors[slot] = lowerHex(last);
      }
      pos = element.end;
      break;
    }
  }
  return theme;
}

}  // namespace tovals::xlsxread
