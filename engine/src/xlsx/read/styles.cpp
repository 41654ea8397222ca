#include "xlsx/read/styles.h"

#include <unordered_map>

#include "text/xml_scan.h"
#include "xlsx/read/attr_values.h"
#include "xlsx/read/color.h"
#include "xlsx/read/font_properties.h"

namespace tovals::xlsxread {
namespace {

struct Fill {
  std::string color;
};

// The children of the first block named `block`, each element named `item`; without the block,
// every `item` of the part.
std::vector<XmlElement> blockItems(std::string_view xml, std::string_view block, std::string_view item) {
  std::vector<XmlElement> items;
  XmlElement container;
  if (findElement(xml, block, container)) {
    forEachChild(container.inner, [&](const XmlElement& child) {
      if (child.open.local == item) items.push_back(child);
    });
  } else {
    forEachElement(xml, item, [&](const XmlElement& element) { items.push_back(element); });
  }
  return items;
}

std::vector<StyleRecord> readFonts(std::string_view xml, const ThemeColors& theme) {
  std::vector<StyleRecord> fonts;
  for (const XmlElement& font : blockItems(xml, "fonts", "font")) {
    StyleRecord style;
    readFontProperties(font.inner, theme, style);
    fonts.push_back(std::move(style));
  }
  return fonts;
}

std::vector<Fill> readFills(std::string_view xml, const ThemeColors& theme) {
  std::vector<Fill> fills;
  for (const XmlElement& fill : blockItems(xml, "fills", "fill")) {
    std::optional<std::string> color = resolveXlsxColor(fill.inner, "fgColor", theme);
    if (!color) color = resolveXlsxColor(fill.inner, "bgColor", theme);
    fills.push_back({color.value_or(std::string())});
  }
  return fills;
}

std::vector<std::array<BorderSide, 4>> readBorders(std::string_view xml, const ThemeColors& theme) {
  std::vector<std::array<BorderSide, 4>> borders;
  for (const XmlElement& border : blockItems(xml, "borders", "border")) {
    std::array<BorderSide, 4> sides{};
    forEachChild(border.inner, [&](const XmlElement& side) {
      const std::string_view name = side.open.local;
      const int slot = name == "top" ? 0 : name == "right" ? 1 : name == "bottom" ? 2 : name == "left" ? 3 : -1;
      if (slot < 0) return;
      const int code = borderStyleCode(attrValue(side.open.attrs, "style"));
      if (!code) return;
      sides[static_cast<std::size_t>(slot)] = {code, resolveXlsxColor(side.inner, "color", theme).value_or("#000000")};
    });
    borders.push_back(sides);
  }
  return borders;
}

std::unordered_map<long long, std::string> readNumberFormats(std::string_view xml) {
  std::unordered_map<long long, std::string> formats;
  XmlElement block;
  if (!findElement(xml, "numFmts", block)) return formats;
  forEachChild(block.inner, [&](const XmlElement& numFmt) {
    if (numFmt.open.local != "numFmt") return;
    const std::vector<XmlAttr> attrs = parseAttrs(numFmt.open.attrs);
    const std::string_view* id = findAttr(attrs, "numFmtId");
    const std::string_view* code = findAttr(attrs, "formatCode");
    if (!id || !code) return;
    if (const std::optional<long long> n = parseInteger(*id)) formats[*n] = decodeXmlEntities(*code);
  });
  return formats;
}

int alignmentHorizontal(std::string_view value) {
  if (value == "left") return 1;
  if (value == "center") return 2;
  if (value == "right") return 3;
  if (value == "justify") return 4;
  if (value == "distributed") return 6;
  return 0;
}

int alignmentVertical(std::string_view value) {
  if (value == "top") return 1;
  if (value == "center") return 2;
  if (value == "bottom") return 3;
  return 0;
}

// The file counts 1-90 degrees upwards, 91-180 as 1-90 downwards and 255 for stacked letters.
void readTextRotation(std::string_view value, StyleRecord& style) {
  const std::optional<long long> degrees = parseInteger(trimXmlSpace(value));
  if (!degrees) return;
  if (*degrees == 255) style.stacked = true;
  else if (*degrees >= 1 && *degrees <= 90) style.rotation = static_cast<int>(-*degrees);
  else if (*degrees > 90 && *degrees <= 180) style.rotation = static_cast<int>(*degrees - 90);
}

long long intAttr(const std::vector<XmlAttr>& attrs, std::string_view name) {
  const std::string_view* value = findAttr(attrs, name);
  return value ? parseInteger(trimXmlSpace(*value)).value_or(-1) : -1;
}

}  // namespace

std::string_view builtinNumberFormat(long long id) {
  switch (id) {
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13: return "# ?\?/?\?";
    case 14: return "m/d/yy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "m/d/yy h:mm";
    case 37: return "#,##0 ;(#,##0)";
    case 38: return "#,##0 ;[Red](#,##0)";
    case 39: return "#,##0.00;(#,##0.00)";
    case 40: return "#,##0.00;[Red](#,##0.00)";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mmss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return {};
  }
}

int borderStyleCode(std::string_view name) {
  static const std::unordered_map<std::string_view, int> codes = {
      {"thin", 1},          {"hair", 2},
      {"dotted", 3},        {"dashed", 4},
      {"dashDot", 5},       {"dashDotDot", 6},
      {"double", 7},        {"medium", 8},
      {"mediumDashed", 9},  {"mediumDashDot", 10},
      {"mediumDashDotDot", 11}, {"slantDashDot", 12},
      {"thick", 13},        {"dash-dot", 5},
      {"dash-dot-dot", 6},  {"medium-dashed", 9},
      {"medium-dash-dot", 10}, {"medium-dash-dot-dot", 11},
      {"slant-dash-dot", 12},
  };
  const auto it = codes.find(name);
  return it == codes.end() ? 0 : it->second;
}

ParsedStyles parseStylesXml(std::string_view xml, const ThemeColors& theme) {
  const std::vector<StyleRecord> fonts = readFonts(xml, theme);
  const std::vector<Fill> fills = readFills(xml, theme);
  const std::vector<std::array<BorderSide, 4>> borders = readBorders(xml, theme);
  const std::unordered_map<long long, std::string> numFmts = readNumberFormats(xml);

  ParsedStyles parsed;
  parsed.dxfs = parseDifferentialFormats(xml, theme);
  XmlElement cellXfs;
  if (!findElement(xml, "cellXfs", cellXfs)) return parsed;
  std::vector<XmlAttr> attrs;
  forEachChild(cellXfs.inner, [&](const XmlElement& xf) {
    if (xf.open.local != "xf") return;
    parseAttrsInto(xf.open.attrs, attrs);
    StyleRecord style;
    // Index 0 of each list is the file's default and never reaches a style.
    const long long fontId = intAttr(attrs, "fontId");
    if (fontId > 0 && static_cast<std::size_t>(fontId) < fonts.size()) style = fonts[static_cast<std::size_t>(fontId)];
    const long long fillId = intAttr(attrs, "fillId");
    if (fillId > 0 && static_cast<std::size_t>(fillId) < fills.size()) style.bg = fills[static_cast<std::size_t>(fillId)].color;
    const long long numFmtId = intAttr(attrs, "numFmtId");
    if (numFmtId > 0) {
      const auto custom = numFmts.find(numFmtId);
      if (custom != numFmts.end()) {
        style.numFmt = custom->second;
        style.hasNumFmt = true;
      } else if (const std::string_view builtin = builtinNumberFormat(numFmtId); !builtin.empty()) {
        style.numFmt = std::string(builtin);
        style.hasNumFmt = true;
      }
    }
    const long long borderId = intAttr(attrs, "borderId");
    if (borderId > 0 && static_cast<std::size_t>(borderId) < borders.size()) style.bd = borders[static_cast<std::size_t>(borderId)];
    XmlElement alignment;
    if (!xf.empty() && findElement(xf.inner, "alignment", alignment)) {
      const std::vector<XmlAttr> a = parseAttrs(alignment.open.attrs);
      if (const std::string_view* h = findAttr(a, "horizontal")) style.ht = alignmentHorizontal(*h);
      if (const std::string_view* v = findAttr(a, "vertical")) style.vt = alignmentVertical(*v);
      if (const std::string_view* wrap = findAttr(a, "wrapText"); wrap && isXmlTrue(*wrap)) style.tb = 3;
      if (const std::string_view* turn = findAttr(a, "textRotation")) readTextRotation(*turn, style);
    }
    parsed.cellXfs.push_back(std::move(style));
  });
  return parsed;
}

}  // namespace tovals::xlsxread
