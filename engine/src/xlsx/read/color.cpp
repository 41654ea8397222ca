#include "xlsx/read/color.h"

#include <algorithm>
#include <cmath>

#include "text/xml_scan.h"
#include "tovals/text/number_text.h"

namespace tovals::xlsxread {
namespace {

// Entries 8 to 63 of the default indexed colour table; 64 and 65 are the system foreground and
// background.
constexpr const char* kIndexed[] = {
    "000000", "FFFFFF", "FF0000", "00FF00", "0000FF", "FFFF00", "FF00FF", "00FFFF",  // 8-15
    "800000", "008000", "000080", "808000", "800080", "008080", "C0C0C0", "808080",  // 16-23
    "9999FF", "993366", "FFFFCC", "CCFFFF", "660066", "FF8080", "0066CC", "CCCCFF",  // 24-31
    "000080", "FF00FF", "FFFF00", "00FFFF", "800080", "800000", "008080", "0000FF",  // 32-39
    "00CCFF", "CCFFFF", "CCFFCC", "FFFF99", "99CCFF", "FF99CC", "CC99FF", "FFCC99",  // 40-47
    "3366FF", "33CCCC", "99CC00", "FFCC00", "FF9900", "FF6600", "666699", "969696",  // 48-55
    "003366", "339966", "003300", "333300", "993300", "993366", "333399", "333333",  // 56-63
    "000000", "FFFFFF",                                                              // 64-65
};

// An optional minus sign, digits and an optional decimal fraction; nothing else.
std::optional<double> parseModifier(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t digitsStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digitsStart) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fractionStart = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == fractionStart) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  return parseNumber(text);
}

std::string lowerHash(std::string_view hex) {
  std::string out = "#";
  for (char c : hex) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return out;
}

double hueToRgb(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 1.0 / 2) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

}  // namespace

std::string indexedColor(long long index) {
  if (index >= 8 && index <= 65) return std::string("#") + kIndexed[index - 8];
  return "#000000";
}

std::string applyLuminance(std::string_view color, double lumMod, double lumOff) {
  std::string_view hex = color;
  if (hex.starts_with("#")) hex.remove_prefix(1);
  if (hex.size() != 6) return std::string(color);
  double rgb[3];
  for (int k = 0; k < 3; ++k) {
    const int hi = hexDigitValue(hex[2 * k]), lo = hexDigitValue(hex[2 * k + 1]);
    if (hi < 0 || lo < 0) return std::string(color);
    rgb[k] = (hi * 16 + lo) / 255.0;
  }
  const double maxC = std::max({rgb[0], rgb[1], rgb[2]});
  const double minC = std::min({rgb[0], rgb[1], rgb[2]});
  double h = 0, s = 0, l = (maxC + minC) / 2;
  const double d = maxC - minC;
  if (d > 0) {
    s = l > 0.5 ? d / (2 - maxC - minC) : d / (maxC + minC);
    if (maxC == rgb[0]) h = (rgb[1] - rgb[2]) / d + (rgb[1] < rgb[2] ? 6 : 0);
    else if (maxC == rgb[1]) h = (rgb[2] - rgb[0]) / d + 2;
    else h = (rgb[0] - rgb[1]) / d + 4;
    h /= 6;
  }
  l = std::clamp(l * lumMod + lumOff, 0.0, 1.0);
  double out[3];
  if (s == 0) {
    out[0] = out[1] = out[2] = l;
  } else {
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    out[0] = hueToRgb(p, q, h + 1.0 / 3);
    out[1] = hueToRgb(p, q, h);
    out[2] = hueToRgb(p, q, h - 1.0 / 3);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string result = "#";
  for (double channel : out) {
    const int v = std::clamp(static_cast<int>(std::floor(channel * 255 + 0.5)), 0, 255);
    result.push_back(kHex[v >> 4]);
    result.push_back(kHex[v & 15]);
  }
  return result;
}

std::optional<std::string> resolveColorElement(const XmlElement& element, const ThemeColors& theme) {
  // Attributes first, then anything inside the element, the first match deciding.
  // findAttr takes the last pair, so the element's own attributes, placed last, win over its content.
  std::vector<XmlAttr> attrs;
  if (!element.inner.empty()) attrs = parseAttrs(element.inner);
  for (const XmlAttr& a : parseAttrs(element.open.attrs)) attrs.push_back(a);
  std::string color;
  if (const std::string_view* rgb = findAttr(attrs, "rgb")) {
    return lowerHash(rgb->size() == 8 ? rgb->substr(2) : *rgb);
  } else if (const std::string_view* autoColor = findAttr(attrs, "auto"); autoColor && *autoColor == "1") {
    color = "#000000";
  } else if (const std::string_view* indexed = findAttr(attrs, "indexed")) {
    color = indexedColor(parseInteger(*indexed).value_or(-1));
  } else if (const std::string_view* themeIndex = findAttr(attrs, "theme")) {
    const long long index = parseInteger(*themeIndex).value_or(-1);
    const std::string* fromTheme = theme.at(index);
    color = fromTheme ? *fromTheme : (index == 0 ? "#FFFFFF" : "#000000");
  } else {
    return std::nullopt;
  }
  const std::string_view* lumMod = findAttr(attrs, "lumMod");
  const std::string_view* lumOff = findAttr(attrs, "lumOff");
  if (lumMod && lumOff) {
    const std::optional<double> mod = parseModifier(*lumMod), off = parseModifier(*lumOff);
    if (mod && off) return applyLuminance(color, *mod, *off);
  } else if (!lumMod && !lumOff) {
    if (const std::string_view* tintText = findAttr(attrs, "tint")) {
      if (const std::optional<double> tint = parseModifier(*tintText)) {
        if (*tint < 0) return applyLuminance(color, 1 + *tint, 0);
        if (*tint > 0) return applyLuminance(color, 1 - *tint, *tint);
        return applyLuminance(color, 1, 0);
      }
    }
  }
  return color;
}

std::optional<std::string> resolveXlsxColor(std::string_view inner, std::string_view tag, const ThemeColors& theme) {
  XmlElement element;
  if (!findElement(inner, tag, element)) return std::nullopt;
  return resolveColorElement(element, theme);
}

}  // namespace tovals::xlsxread
