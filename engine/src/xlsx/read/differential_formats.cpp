#include "xlsx/read/differential_formats.h"

#include <vector>

#include "text/xml_scan.h"
#include "xlsx/read/color.h"
#include "xlsx/xml_fragment.h"

namespace tovals::xlsxread {
namespace {

// <b/>, <b val="1"/> and <b val="true"/> are on; <b val="0"/> and <b val="false"/> are off.
bool isOn(const XmlElement& element) {
  const std::string_view val = trimXmlSpace(attrValue(element.open.attrs, "val", "1"));
  return val != "0" && val != "false";
}

std::string rgbOf(std::string_view inner, std::string_view colorTag) {
  XmlElement color;
  if (!findElement(inner, colorTag, color)) return {};
  return decodeXmlEntities(trimXmlSpace(attrValue(color.open.attrs, "rgb")));
}

DifferentialFormat readDxf(const XmlElement& dxf, const ThemeColors& theme) {
  DifferentialFormat format;
  if (dxf.empty()) return format;
  forEachChild(dxf.inner, [&](const XmlElement& child) {
    if (child.open.local == "font" && !child.empty()) {
      forEachChild(child.inner, [&](const XmlElement& property) {
        const std::string_view name = property.open.local;
        if (name == "b") format.bold = isOn(property);
        else if (name == "i") format.italic = isOn(property);
        else if (name == "color" && format.fontColor.empty()) {
          format.fontColor = decodeXmlEntities(trimXmlSpace(attrValue(property.open.attrs, "rgb")));
          format.resolvedFontColor = resolveColorElement(property, theme).value_or("");
        }
      });
    } else if (child.open.local == "fill" && !child.empty()) {
      format.fillColor = rgbOf(child.inner, "bgColor");
      if (format.fillColor.empty()) format.fillColor = rgbOf(child.inner, "fgColor");
      format.resolvedFillColor = resolveXlsxColor(child.inner, "bgColor", theme).value_or("");
      if (format.resolvedFillColor.empty()) format.resolvedFillColor = resolveXlsxColor(child.inner, "fgColor", theme).value_or("");
    }
  });
  const std::string_view content = trimXmlSpace(dxf.inner);
  if (xlsxfragment::isWritableDxfContent(content)) format.xml = std::string(content);
  return format;
}

}  // namespace

std::vector<DifferentialFormat> parseDifferentialFormats(std::string_view stylesXml, const ThemeColors& theme) {
  std::vector<DifferentialFormat> formats;
  // A plain text search first: most styles parts have no formats of this kind, and large ones are
  // then not scanned tag by tag a second time.
  if (stylesXml.find("dxfs") == std::string_view::npos) return formats;
  XmlElement block;
  if (!findElement(stylesXml, "dxfs", block) || block.empty()) return formats;
  forEachChild(block.inner, [&](const XmlElement& dxf) {
    if (dxf.open.local == "dxf") formats.push_back(readDxf(dxf, theme));
  });
  return formats;
}

}  // namespace tovals::xlsxread
