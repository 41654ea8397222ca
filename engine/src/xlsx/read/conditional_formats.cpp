#include "xlsx/read/conditional_formats.h"

#include <optional>

#include "json/json_writer.h"
#include "tovals/text/number_text.h"
#include "xlsx/read/cell_ranges.h"
#include "xlsx/xml_fragment.h"

namespace tovals::xlsxread {
namespace {

struct RuleStyle {
  std::string bg, font;
  bool bold = false, italic = false;
  bool any() const { return !bg.empty() || !font.empty() || bold || italic; }
};

std::string decodedAttr(const std::vector<XmlAttr>& attrs, std::string_view name) {
  const std::string_view* value = findAttr(attrs, name);
  return value ? decodeXmlEntities(trimXmlSpace(*value)) : std::string();
}

bool attrIsTrue(const std::vector<XmlAttr>& attrs, std::string_view name, bool fallback) {
  const std::string_view* value = findAttr(attrs, name);
  if (!value) return fallback;
  const std::string_view text = trimXmlSpace(*value);
  return text == "1" || text == "true";
}

// A number when the text is one, else the text (a formula or a reference); nothing when empty.
void writeNumberOrText(JsonWriter& out, const std::string& text) {
  if (const std::optional<double> number = parseNumber(text)) out.number(*number);
  else out.string(text);
}

// <cfvo>: the kind and its value (the `val` attribute, or the x14 form's <xm:f> child). The 2009
// automatic kinds read as min and max; an unknown kind gives nothing.
struct ValueObject {
  std::string type;
  std::string value;  // "" when the object has none
  bool gte = true;    // icon sets: the threshold includes its value
};

std::optional<ValueObject> readValueObject(const XmlElement& cfvo) {
  const std::vector<XmlAttr> attrs = parseAttrs(cfvo.open.attrs);
  std::string type = decodedAttr(attrs, "type");
  if (type.empty()) type = "min";
  if (type == "autoMin") type = "min";
  if (type == "autoMax") type = "max";
  static constexpr std::string_view kKnown[] = {"min", "max", "percent", "num", "percentile", "formula"};
  bool known = false;
  for (std::string_view name : kKnown) known = known || type == name;
  if (!known) return std::nullopt;
  ValueObject object{type, decodedAttr(attrs, "val"), attrIsTrue(attrs, "gte", true)};
  if (object.value.empty() && !cfvo.empty()) {
    forEachChild(cfvo.inner, [&](const XmlElement& child) {
      if (child.open.local == "f" && !child.empty()) object.value = std::string(trimXmlSpace(xmlTextContent(child.inner)));
    });
  }
  if (object.value.empty() && (type == "num" || type == "percent" || type == "percentile" || type == "formula")) return std::nullopt;
  return object;
}

void writeValueObject(JsonWriter& out, const ValueObject& object) {
  out.beginObject();
  out.key("type");
  out.string(object.type);
  if (!object.value.empty()) {
    out.key("value");
    writeNumberOrText(out, object.value);
  }
  out.endObject();
}

// The scale's, bar's or icon set's value objects (unknown kinds as nothing, to keep positions) and
// its explicit colours (theme and indexed colours as empty text), both in document order.
void readStops(std::string_view inner, std::vector<std::optional<ValueObject>>& values, std::vector<std::string>& colors) {
  forEachChild(inner, [&](const XmlElement& child) {
    if (child.open.local == "cfvo") values.push_back(readValueObject(child));
    else if (child.open.local == "color" || child.open.local == "fillColor") colors.push_back(decodeXmlEntities(trimXmlSpace(attrValue(child.open.attrs, "rgb"))));
  });
}

// The trimmed texts of the rule's formulas (<formula>, or <xm:f> in the x14 form), empty ones skipped.
std::vector<std::string> formulasOf(const XmlElement& rule) {
  std::vector<std::string> formulas;
  if (rule.empty()) return formulas;
  forEachChild(rule.inner, [&](const XmlElement& child) {
    if ((child.open.local != "formula" && child.open.local != "f") || child.empty()) return;
    std::string text(trimXmlSpace(xmlTextContent(child.inner)));
    if (!text.empty()) formulas.push_back(std::move(text));
  });
  return formulas;
}

void writeStyle(JsonWriter& out, const std::vector<XmlAttr>& attrs, const std::vector<DifferentialFormat>& dxfs) {
  RuleStyle style;
  const DifferentialFormat* format = nullptr;
  if (const std::string_view* dxfId = findAttr(attrs, "dxfId")) {
    const std::optional<long long> index = parseInteger(trimXmlSpace(*dxfId));
    if (index && *index >= 0 && static_cast<std::size_t>(*index) < dxfs.size()) {
      format = &dxfs[static_cast<std::size_t>(*index)];
      style = {format->fillColor, format->fontColor, format->bold, format->italic};
    }
  }
  // Attributes of files written before the differential-format form override it.
  bool legacy = false;
  if (std::string font = decodedAttr(attrs, "fgColor"); !font.empty()) style.font = std::move(font), legacy = true;
  if (std::string bg = decodedAttr(attrs, "bgColor"); !bg.empty()) style.bg = std::move(bg), legacy = true;
  if (const std::string_view* bold = findAttr(attrs, "bold")) style.bold = isXmlTrue(trimXmlSpace(*bold)), legacy = true;
  if (const std::string_view* italic = findAttr(attrs, "italic")) style.italic = isXmlTrue(trimXmlSpace(*italic)), legacy = true;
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
  // The whole format (borders, number formats, theme colours) rides along for the save.
  if (format && !legacy && !format->xml.empty()) {
    out.key("dxf");
    out.string(format->xml);
  }
}

void writeCellIs(JsonWriter& out, const std::vector<XmlAttr>& attrs, const std::vector<std::string>& formulas) {
  std::string op = decodedAttr(attrs, "operator");
  if (op.empty()) op = "equal";
  out.key("operator");
  out.string(op);
  out.key("value");
  if (op == "between" || op == "notBetween") {
    // A bound that is no number (a reference, a formula) stays text rather than turn into 0.
    out.beginArray();
    for (std::size_t i = 0; i < 2; ++i) {
      if (i < formulas.size()) writeNumberOrText(out, formulas[i]);
      else out.number(0);
    }
    out.endArray();
  } else if (formulas.empty()) {
    out.string("");
  } else {
    writeNumberOrText(out, formulas[0]);
  }
}

// A stop needs a known value kind and an explicit colour; a scale needs two stops.
bool writeColorScale(JsonWriter& out, const XmlElement& rule) {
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
  return true;
}

// The x14 form's bar: its gradient switch and the negative bar's colour.
struct BarExtension {
  bool gradient = true;
  std::string negativeColor;
};

BarExtension readBarExtension(std::string_view x14Rule) {
  BarExtension extension;
  XmlElement bar;
  if (!findElement(x14Rule, "dataBar", bar)) return extension;
  extension.gradient = attrIsTrue(parseAttrs(bar.open.attrs), "gradient", true);
  if (!bar.empty()) {
    XmlElement negative;
    if (findElement(bar.inner, "negativeFillColor", negative)) {
      extension.negativeColor = decodeXmlEntities(trimXmlSpace(attrValue(negative.open.attrs, "rgb")));
    }
  }
  return extension;
}

bool writeDataBar(JsonWriter& out, const XmlElement& rule, std::string_view x14Rule) {
  XmlElement bar;
  if (rule.empty() || !findElement(rule.inner, "dataBar", bar)) return false;
  std::vector<std::optional<ValueObject>> values;
  std::vector<std::string> colors;
  if (!bar.empty()) readStops(bar.inner, values, colors);
  const ValueObject min = !values.empty() && values[0] ? *values[0] : ValueObject{"min", "", true};
  const ValueObject max = values.size() > 1 && values[1] ? *values[1] : ValueObject{"max", "", true};
  std::string color = "FF638EC6";
  for (const std::string& c : colors) {
    if (!c.empty()) {
      color = c;
      break;
    }
  }
  const BarExtension extension = readBarExtension(x14Rule);
  out.key("isShowValue");
  out.boolean(trimXmlSpace(attrValue(bar.open.attrs, "showValue")) != "0");
  out.key("config");
  out.beginObject();
  out.key("min");
  writeValueObject(out, min);
  out.key("max");
  writeValueObject(out, max);
  out.key("isGradient");
  out.boolean(extension.gradient);
  out.key("positiveColor");
  out.string(color);
  out.key("nativeColor");
  out.string(extension.negativeColor.empty() ? color : extension.negativeColor);
  out.endObject();
  return true;
}

bool writeIconSet(JsonWriter& out, const XmlElement& rule) {
  XmlElement set;
  if (rule.empty() || !findElement(rule.inner, "iconSet", set)) return false;
  const std::vector<XmlAttr> attrs = parseAttrs(set.open.attrs);
  std::vector<std::optional<ValueObject>> values;
  std::vector<std::string> colors;
  if (!set.empty()) readStops(set.inner, values, colors);
  // The schema asks for two thresholds at least; an unknown kind makes the set unwritable.
  if (values.size() < 2) return false;
  for (const auto& value : values) {
    if (!value) return false;
  }
  std::string name = decodedAttr(attrs, "iconSet");
  if (name.empty()) name = "3TrafficLights1";
  out.key("iconSet");
  out.string(name);
  out.key("isShowValue");
  out.boolean(attrIsTrue(attrs, "showValue", true));
  out.key("reverse");
  out.boolean(attrIsTrue(attrs, "reverse", false));
  out.key("percent");
  out.boolean(attrIsTrue(attrs, "percent", true));
  out.key("config");
  out.beginArray();
  for (const auto& value : values) {
    out.beginObject();
    out.key("value");
    writeValueObject(out, *value);
    out.key("gte");
    out.boolean(value->gte);
    out.endObject();
  }
  out.endArray();
  return true;
}

void writeFirstFormula(JsonWriter& out, const std::vector<std::string>& formulas) {
  if (formulas.empty()) return;
  out.key("formula");
  out.string(formulas[0]);
}

// The file's text rule kinds and the operator names of the record.
std::string_view textOperatorOf(std::string_view type) {
  if (type == "containsText") return "contains";
  // Some writers name the kind after its operator ("notContains"), which the schema does not know.
  if (type == "notContainsText" || type == "notContains") return "notContains";
  if (type == "beginsWith") return "beginsWith";
  if (type == "endsWith") return "endsWith";
  return {};
}

bool isPlainKind(std::string_view type) {
  return type == "uniqueValues" || type == "duplicateValues" || type == "containsBlanks" ||
         type == "notContainsBlanks" || type == "containsErrors" || type == "notContainsErrors";
}

// The rule's body for the record; false when the kind is unknown or the content unwritable.
bool writeRuleBody(JsonWriter& out, const XmlElement& rule, const std::vector<XmlAttr>& attrs,
                   const std::vector<DifferentialFormat>& dxfs, std::string_view x14Rule, bool extensionOnly) {
  const std::string type = decodedAttr(attrs, "type");
  const std::vector<std::string> formulas = formulasOf(rule);
  const std::string_view textOperator = textOperatorOf(type);
  out.beginObject();
  out.key("type");
  bool read = true;
  if (type == "cellIs") {
    out.string(type);
    writeCellIs(out, attrs, formulas);
  } else if (type == "colorScale") {
    out.string(type);
    read = writeColorScale(out, rule);
  } else if (type == "dataBar") {
    out.string(type);
    read = writeDataBar(out, rule, x14Rule);
  } else if (type == "iconSet") {
    out.string(type);
    read = writeIconSet(out, rule);
  } else if (type == "top10") {
    out.string(type);
    const std::optional<long long> rank = parseInteger(decodedAttr(attrs, "rank"));
    out.key("rank");
    out.integer(rank && *rank > 0 ? *rank : 10);
    out.key("percent");
    out.boolean(attrIsTrue(attrs, "percent", false));
    out.key("bottom");
    out.boolean(attrIsTrue(attrs, "bottom", false));
  } else if (!textOperator.empty()) {
    out.string("text");
    out.key("operator");
    out.string(textOperator);
    out.key("text");
    out.string(decodedAttr(attrs, "text"));
    writeFirstFormula(out, formulas);
  } else if (isPlainKind(type)) {
    out.string(type);
    writeFirstFormula(out, formulas);
  } else if (type == "timePeriod") {
    out.string(type);
    std::string period = decodedAttr(attrs, "timePeriod");
    out.key("timePeriod");
    out.string(period.empty() ? std::string("today") : period);
    writeFirstFormula(out, formulas);
  } else if (type == "aboveAverage") {
    out.string(type);
    out.key("aboveAverage");
    out.boolean(attrIsTrue(attrs, "aboveAverage", true));
    out.key("equalAverage");
    out.boolean(attrIsTrue(attrs, "equalAverage", false));
    if (const std::optional<long long> deviations = parseInteger(decodedAttr(attrs, "stdDev"))) {
      out.key("stdDev");
      out.integer(*deviations);
    }
  } else if (type == "expression") {
    out.string(type);
    if (formulas.empty()) read = false;  // the kind means nothing without its formula
    else writeFirstFormula(out, formulas);
  } else {
    read = false;
  }
  if (!read) return false;
  if (type != "colorScale" && type != "dataBar" && type != "iconSet") writeStyle(out, attrs, dxfs);
  if (!x14Rule.empty()) {
    out.key("x14");
    out.string(x14Rule);
  }
  if (extensionOnly) {
    // Written back only into the extension list, where the file had it.
    out.key("extOnly");
    out.boolean(true);
  }
  out.endObject();
  return true;
}

// A range past the format's last row or column cannot be written back.
bool isPastTheSheet(const CellRange& range) { return range.endRow >= 1048576 || range.endColumn >= 16384; }

struct ExtensionRule {
  std::string id;
  std::string text;  // the whole x14:cfRule element as written
  XmlElement element;
  std::vector<CellRange> ranges;
  bool claimed = false;
};

std::vector<ExtensionRule> readExtensionRules(const std::vector<XmlElement>& blocks) {
  std::vector<ExtensionRule> rules;
  for (const XmlElement& block : blocks) {
    if (block.empty()) continue;
    std::string sqref;
    forEachChild(block.inner, [&](const XmlElement& child) {
      if (child.open.local == "sqref" && !child.empty()) sqref = xmlTextContent(child.inner);
    });
    std::vector<CellRange> ranges = parseRangeList(sqref);
    std::erase_if(ranges, isPastTheSheet);
    forEachChild(block.inner, [&](const XmlElement& child) {
      if (child.open.local != "cfRule") return;
      ExtensionRule rule;
      rule.id = decodeXmlEntities(trimXmlSpace(attrValue(child.open.attrs, "id")));
      rule.text = std::string(block.inner.substr(child.open.begin, child.end - child.open.begin));
      rule.element = child;
      rule.ranges = ranges;
      rules.push_back(std::move(rule));
    });
  }
  return rules;
}

// The id an x14 extension of a main rule carries: <extLst><ext><x14:id>{...}</x14:id></ext></extLst>.
std::string extensionIdOf(const XmlElement& rule) {
  if (rule.empty()) return {};
  XmlElement list;
  if (!findElement(rule.inner, "extLst", list) || list.empty()) return {};
  XmlElement id;
  if (!findElement(list.inner, "id", id) || id.empty()) return {};
  return std::string(trimXmlSpace(xmlTextContent(id.inner)));
}

}  // namespace

std::string conditionalFormatsJson(const std::vector<XmlElement>& blocks, const std::vector<DifferentialFormat>& dxfs,
                                   const std::vector<XmlElement>& extensionBlocks) {
  std::string text;
  JsonWriter out(text);
  long long generatedIds = 0;
  bool any = false;
  std::vector<XmlAttr> attrs;
  std::string body;  // one rule's JSON, kept only when its kind reads
  std::vector<ExtensionRule> extensions = readExtensionRules(extensionBlocks);

  const auto emitRule = [&](const XmlElement& cfRule, const std::vector<CellRange>& ranges, std::string_view x14Text,
                            bool extensionOnly) {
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
    body.clear();
    JsonWriter bodyOut(body);
    if (!writeRuleBody(bodyOut, cfRule, attrs, dxfs, x14Text, extensionOnly)) return;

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
    out.raw(body);
    out.endObject();
  };

  for (const XmlElement& block : blocks) {
    if (block.empty()) continue;
    std::vector<CellRange> ranges = parseRangeList(decodeXmlEntities(attrValue(block.open.attrs, "sqref")));
    std::erase_if(ranges, isPastTheSheet);
    if (ranges.empty()) continue;
    forEachChild(block.inner, [&](const XmlElement& cfRule) {
      if (cfRule.open.local != "cfRule") return;
      std::string x14;
      if (const std::string id = extensionIdOf(cfRule); !id.empty()) {
        for (ExtensionRule& extension : extensions) {
          if (extension.claimed || extension.id != id) continue;
          extension.claimed = true;
          if (xlsxfragment::isWritableExtensionRule(extension.text)) x14 = extension.text;
          break;
        }
      }
      emitRule(cfRule, ranges, x14, false);
    });
  }
  // Extension rules no main rule names (icon sets of their own, rules over other sheets' values):
  // rules of their own that are written back only into the extension.
  for (ExtensionRule& extension : extensions) {
    if (extension.claimed || extension.ranges.empty()) continue;
    if (xlsxfragment::isWritableExtensionRule(extension.text)) emitRule(extension.element, extension.ranges, extension.text, true);
  }
  if (any) out.endArray();
  return text;
}

}  // namespace tovals::xlsxread
