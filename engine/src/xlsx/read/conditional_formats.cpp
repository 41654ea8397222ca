#include "xlsx/read/conditional_formats.h"

#include <optional>

#include "json/json_writer.h"
#include "tovals/text/number_text.h"
#include "xlsx/read/cell_ranges.h"

namespace tovals::xlsxread {
namespace {

struct ValueObject {
  std::string_view type;
  std::optional<double> value;
};

struct RuleStyle {
  std::string bg, font;
  bool bold = false, italic = false;
  bool any() const { return !bg.empty() || !font.empty() || bold || italic; }
};

std::string decodedAttr(const std::vector<XmlAttr>& attrs, std::string_view name) {
  const std::string_view* value = findAttr(attrs, name);
  return value ? decodeXmlEntities(trimXmlSpace(*value)) : std::string();
}

// The four kinds the snapshot knows; anything else (percentile, formula, autoMin...) gives nothing.
std::optional<ValueObject> readValueObject(const XmlElement& cfvo) {
  const std::vector<XmlAttr> attrs = parseAttrs(cfvo.open.attrs);
  const std::string_view* typeText = findAttr(attrs, "type");
  const std::string_view type = typeText ? trimXmlSpace(*typeText) : std::string_view("min");
  static constexpr std::string_view kKnown[] = {"min", "max", "percent", "num"};
  for (std::string_view known : kKnown) {
    if (type != known) continue;
    ValueObject object{known, std::nullopt};
    if (const std::string_view* val = findAttr(attrs, "val")) object.value = parseNumber(decodeXmlEntities(*val));
    return object;
  }
  return std::nullopt;
}

void writeValueObject(JsonWriter& out, const ValueObject& object) {
  out.beginObject();
  out.key("type");
  out.string(object.type);
  if (object.value) {
    out.key("value");
    out.number(*object.value);
  }
  out.endObject();
}

// The scale's or bar's <cfvo> value objects (unknown kinds as nothing, to keep positions) and its
// explicit colours (theme and indexed colours as empty text), both in document order.
void readStops(std::string_view inner, std::vector<std::optional<ValueObject>>& values, std::vector<std::string>& colors) {
  forEachChild(inner, [&](const XmlElement& child) {
    if (child.open.local == "cfvo") values.push_back(readValueObject(child));
    else if (child.open.local == "color") colors.push_back(decodeXmlEntities(trimXmlSpace(attrValue(child.open.attrs, "rgb"))));
  });
}

bool writeCellIsRule(JsonWriter& out, const XmlElement& rule, const std::vector<XmlAttr>& attrs,
                     const std::vector<DifferentialFormat>& dxfs) {
  std::string op = decodedAttr(attrs, "operator");
  if (op.empty()) op = "equal";
  std::vector<std::string> formulas;
  if (!rule.empty()) {
    forEachChild(rule.inner, [&](const XmlElement& child) {
      if (child.open.local != "formula" || child.empty()) return;
      std::string text(trimXmlSpace(xmlTextContent(child.inner)));
      if (!text.empty()) formulas.push_back(std::move(text));
    });
  }
  out.beginObject();
  out.key("type");
  out.string("cellIs");
  out.key("operator");
  out.string(op);
  out.key("value");
  if (op == "between" || op == "notBetween") {
    out.beginArray();
    for (std::size_t i = 0; i < 2; ++i) out.number(i < formulas.size() ? parseNumber(formulas[i]).value_or(0) : 0);
    out.endArray();
  } else if (formulas.empty()) {
    out.string("");
  } else if (const std::optional<double> number = parseNumber(formulas[0])) {
    out.number(*number);
  } else {
    out.string(formulas[0]);
  }

  RuleStyle style;
  if (const std::string_view* dxfId = findAttr(attrs, "dxfId")) {
    const std::optional<long long> index = parseInteger(trimXmlSpace(*dxfId));
    if (index && *index >= 0 && static_cast<std::size_t>(*index) < dxfs.size()) {
      const DifferentialFormat& dxf = dxfs[static_cast<std::size_t>(*index)];
      style = {dxf.fillColor, dxf.fontColor, dxf.bold, dxf.italic};
    }
  }
  // Attributes of files written before the differential-format form override it.
  if (std::string font = decodedAttr(attrs, "fgColor"); !font.empty()) style.font = std::move(font);
  if (std::string bg = decodedAttr(attrs, "bgColor"); !bg.empty()) style.bg = std::move(bg);
  if (const std::string_view* bold = findAttr(attrs, "bold")) style.bold = isXmlTrue(trimXmlSpace(*bold));
  if (const std::string_view* italic = findAttr(attrs, "italic")) style.italic = isXmlTrue(trimXmlSpace(*italic));
  if (style.any()) {
    out.key("style");
    out.beginObject();
    if (!style.bg.empty()) {
      out.key("bg");
      out.string(style.bg);
    }
    if (!style.font.empty()) {
      out.key("font");
      out.string(style.font);
    }
    if (style.bold) {
      out.key("bold");
      out.boolean(true);
    }
    if (style.italic) {
      out.key("italic");
      out.boolean(true);
    }
    out.endObject();
  }
  out.endObject();
  return true;
}

// A stop needs a known value kind and an explicit colour; a scale needs two stops.
bool writeColorScaleRule(JsonWriter& out, const XmlElement& rule) {
  XmlElement scale;
  if (rule.empty() || !findElement(rule.inner, "colorScale", scale) || scale.empty()) return false;
  std::vector<std::optional<ValueObject>> values;
  std::vector<std::string> colors;
  readStops(scale.inner, values, colors);
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < values.size() && i < colors.size(); ++i) {
    if (values[i] && !colors[i].empty()) kept.push_back(i);
  }
  if (kept.size() < 2) return false;
  out.beginObject();
  out.key("type");
  out.string("colorScale");
  out.key("config");
  out.beginArray();
  for (std::size_t k = 0; k < kept.size(); ++k) {
    out.beginObject();
    out.key("index");
    out.integer(static_cast<long long>(k));
    out.key("color");
    out.string(colors[kept[k]]);
    out.key("value");
    writeValueObject(out, *values[kept[k]]);
    out.endObject();
  }
  out.endArray();
  out.endObject();
  return true;
}

bool writeDataBarRule(JsonWriter& out, const XmlElement& rule) {
  XmlElement bar;
  if (rule.empty() || !findElement(rule.inner, "dataBar", bar)) return false;
  std::vector<std::optional<ValueObject>> values;
  std::vector<std::string> colors;
  if (!bar.empty()) readStops(bar.inner, values, colors);
  const ValueObject min = !values.empty() && values[0] ? *values[0] : ValueObject{"min", std::nullopt};
  const ValueObject max = values.size() > 1 && values[1] ? *values[1] : ValueObject{"max", std::nullopt};
  std::string color = "FF638EC6";
  for (const std::string& c : colors) {
    if (!c.empty()) {
      color = c;
      break;
    }
  }
  out.beginObject();
  out.key("type");
  out.string("dataBar");
  out.key("isShowValue");
  out.boolean(trimXmlSpace(attrValue(bar.open.attrs, "showValue")) != "0");
  out.key("config");
  out.beginObject();
  out.key("min");
  writeValueObject(out, min);
  out.key("max");
  writeValueObject(out, max);
  out.key("isGradient");
  out.boolean(true);
  out.key("positiveColor");
  out.string(color);
  out.key("nativeColor");
  out.string(color);
  out.endObject();
  out.endObject();
  return true;
}

}  // namespace

std::string conditionalFormatsJson(const std::vector<XmlElement>& blocks, const std::vector<DifferentialFormat>& dxfs) {
  std::string text;
  JsonWriter out(text);
  long long generatedIds = 0;
  bool any = false;
  std::vector<XmlAttr> attrs;
  std::string rule;  // one rule's JSON, kept only when its kind reads
  for (const XmlElement& block : blocks) {
    if (block.empty()) continue;
    const std::vector<CellRange> ranges = parseRangeList(decodeXmlEntities(attrValue(block.open.attrs, "sqref")));
    if (ranges.empty()) continue;
    forEachChild(block.inner, [&](const XmlElement& cfRule) {
      if (cfRule.open.local != "cfRule") return;
      parseAttrsInto(cfRule.open.attrs, attrs);
      const std::string_view* priorityText = findAttr(attrs, "priority");
      const std::optional<long long> priority = priorityText ? parseInteger(trimXmlSpace(*priorityText)) : std::nullopt;
      if (!priority) return;
      // An id is given before the kind is known, so each rule of the part has its own number.
      std::string cfId;
      if (const std::string_view* given = findAttr(attrs, "cfId")) {
        cfId = decodeXmlEntities(*given);
      } else {
        cfId = "cf-imported-";
        appendInteger(cfId, ++generatedIds);
      }
      const std::string type = decodedAttr(attrs, "type");
      rule.clear();
      JsonWriter ruleOut(rule);
      bool read = false;
      if (type == "cellIs") read = writeCellIsRule(ruleOut, cfRule, attrs, dxfs);
      else if (type == "colorScale") read = writeColorScaleRule(ruleOut, cfRule);
      else if (type == "dataBar") read = writeDataBarRule(ruleOut, cfRule);
      if (!read) return;

      if (!any) {
        out.beginArray();
        any = true;
      }
      out.beginObject();
      out.key("ranges");
      out.beginArray();
      for (const CellRange& range : ranges) writeCellRange(out, range);
      out.endArray();
      out.key("cfId");
      out.string(cfId);
      out.key("stopIfTrue");
      const std::string_view* stop = findAttr(attrs, "stopIfTrue");
      out.boolean(stop && isXmlTrue(trimXmlSpace(*stop)));
      out.key("priority");
      out.integer(*priority);
      out.key("rule");
      out.raw(rule);
      out.endObject();
    });
  }
  if (any) out.endArray();
  return text;
}

}  // namespace tovals::xlsxread
