#include "xlsx/read/auto_filter.h"

#include <optional>
#include <vector>

#include "json/json_writer.h"
#include "tovals/text/number_text.h"
#include "xlsx/read/cell_ranges.h"

namespace tovals::xlsxread {
namespace {

bool trueAttr(std::string_view attrs, std::string_view name) { return isXmlTrue(trimXmlSpace(attrValue(attrs, name))); }

void writeValueFilter(JsonWriter& out, const XmlElement& filters) {
  bool blank = trueAttr(filters.open.attrs, "blank");
  std::vector<std::string> values;
  if (!filters.empty()) {
    forEachChild(filters.inner, [&](const XmlElement& filter) {
      if (filter.open.local != "filter") return;
      // Files written before this format mark blanks on a <filter> of their own.
      if (trueAttr(filter.open.attrs, "blank")) blank = true;
      std::string val = decodeXmlEntities(attrValue(filter.open.attrs, "val"));
      if (!val.empty()) values.push_back(std::move(val));
    });
  }
  out.key("filters");
  out.beginObject();
  if (!values.empty()) {
    out.key("filters");
    out.beginArray();
    for (const std::string& value : values) out.string(value);
    out.endArray();
  }
  if (blank) {
    out.key("blank");
    out.boolean(true);
  }
  out.endObject();
}

void writeOperatorFilter(JsonWriter& out, const XmlElement& customFilters) {
  out.key("customFilters");
  out.beginObject();
  if (trueAttr(customFilters.open.attrs, "and")) {
    out.key("and");
    out.boolean(true);
  }
  out.key("customFilters");
  out.beginArray();
  if (!customFilters.empty()) {
    std::vector<XmlAttr> attrs;
    forEachChild(customFilters.inner, [&](const XmlElement& criterion) {
      if (criterion.open.local != "customFilter") return;
      parseAttrsInto(criterion.open.attrs, attrs);
      out.beginObject();
      out.key("val");
      const std::string_view* val = findAttr(attrs, "val");
      out.string(val ? decodeXmlEntities(*val) : std::string());
      const std::string_view* op = findAttr(attrs, "operator");
      if (op && !op->empty()) {
        out.key("operator");
        out.string(decodeXmlEntities(*op));
      }
      out.endObject();
    });
  }
  out.endArray();
  out.endObject();
}

// "FFFF0000" (ARGB, six digits or "#rrggbb") as the component writes a colour: "rgb(255,0,0)"; ""
// otherwise.
std::string componentColor(std::string_view argb) {
  if (argb.size() == 8 || (argb.size() == 7 && argb.front() == '#')) argb.remove_prefix(argb.size() - 6);
  if (argb.size() != 6) return {};
  int channel[3];
  for (int i = 0; i < 3; ++i) {
    const int high = hexDigitValue(argb[2 * i]), low = hexDigitValue(argb[2 * i + 1]);
    if (high < 0 || low < 0) return {};
    channel[i] = high * 16 + low;
  }
  return "rgb(" + std::to_string(channel[0]) + "," + std::to_string(channel[1]) + "," + std::to_string(channel[2]) + ")";
}

// The component's colour filter of a <colorFilter>: the fill (cellColor, the default) or the font colour
// of its differential format; "" when that format says none.
std::string colorFilterJson(const XmlElement& filter, const std::vector<DifferentialFormat>* dxfs) {
  if (!dxfs) return {};
  const std::optional<long long> id = parseInteger(trimXmlSpace(attrValue(filter.open.attrs, "dxfId")));
  if (!id || *id < 0 || static_cast<std::size_t>(*id) >= dxfs->size()) return {};
  const std::string_view cellColor = trimXmlSpace(attrValue(filter.open.attrs, "cellColor", "1"));
  const bool fill = cellColor != "0" && cellColor != "false";
  const DifferentialFormat& format = (*dxfs)[static_cast<std::size_t>(*id)];
  std::string color = componentColor(fill ? format.fillColor : format.fontColor);
  if (color.empty()) color = componentColor(fill ? format.resolvedFillColor : format.resolvedFontColor);
  if (color.empty()) return {};
  std::string text;
  JsonWriter out(text);
  out.beginObject();
  out.key(fill ? "cellFillColors" : "cellTextColors");
  out.beginArray();
  out.string(color);
  out.endArray();
  out.endObject();
  return text;
}

// A colour filter whose format gives no colour the component can match (a "no fill" choice, say):
// its format kept as written, so the file gets it back. "" when there is none to keep.
std::string keptColorFilterJson(const XmlElement& filter, const std::vector<DifferentialFormat>* dxfs) {
  if (!dxfs) return {};
  const std::optional<long long> id = parseInteger(trimXmlSpace(attrValue(filter.open.attrs, "dxfId")));
  if (!id || *id < 0 || static_cast<std::size_t>(*id) >= dxfs->size()) return {};
  const DifferentialFormat& format = (*dxfs)[static_cast<std::size_t>(*id)];
  if (format.xml.empty()) return {};
  std::string text;
  JsonWriter out(text);
  out.beginObject();
  const std::string_view cellColor = trimXmlSpace(attrValue(filter.open.attrs, "cellColor", "1"));
  out.key("cellColor");
  out.boolean(cellColor != "0" && cellColor != "false");
  out.key("dxf");
  out.string(format.xml);
  out.endObject();
  return text;
}

// Top-10, dynamic (date and average) and icon filters, which the component does not apply: kept so
// the file gets them back. "" when the element says nothing a writer could put back valid.
std::string fileOnlyFilterJson(const XmlElement& filter) {
  std::string text;
  JsonWriter out(text);
  if (filter.open.local == "iconFilter") {
    const std::string iconSet = decodeXmlEntities(trimXmlSpace(attrValue(filter.open.attrs, "iconSet")));
    if (iconSet.empty()) return {};
    out.beginObject();
    out.key("iconSet");
    out.string(iconSet);
    // Without an icon the filter shows the cells that have none.
    if (const std::optional<long long> icon = parseInteger(trimXmlSpace(attrValue(filter.open.attrs, "iconId"))); icon && *icon >= 0) {
      out.key("iconId");
      out.integer(*icon);
    }
    out.endObject();
    return text;
  }
  if (filter.open.local == "top10") {
    const std::optional<double> val = parseNumber(trimXmlSpace(attrValue(filter.open.attrs, "val")));
    if (!val) return {};
    out.beginObject();
    out.key("top");
    const std::string_view top = trimXmlSpace(attrValue(filter.open.attrs, "top", "1"));
    out.boolean(top != "0" && top != "false");
    out.key("percent");
    out.boolean(trueAttr(filter.open.attrs, "percent"));
    out.key("val");
    out.number(*val);
    out.endObject();
    return text;
  }
  const std::string type(trimXmlSpace(attrValue(filter.open.attrs, "type")));
  if (type.empty()) return {};
  out.beginObject();
  out.key("type");
  out.string(type);
  for (const std::string_view key : {"val", "maxVal"}) {
    if (const std::optional<double> number = parseNumber(trimXmlSpace(attrValue(filter.open.attrs, key)))) {
      out.key(key);
      out.number(*number);
    }
  }
  out.endObject();
  return text;
}

}  // namespace

std::string autoFilterJson(const XmlElement& autoFilter, FilterColumnBase base, const std::vector<DifferentialFormat>* dxfs) {
  const std::optional<CellRange> ref =
      parseRangeRef(trimXmlSpace(decodeXmlEntities(attrValue(autoFilter.open.attrs, "ref"))));
  if (!ref) return {};
  std::string text;
  JsonWriter out(text);
  out.beginObject();
  out.key("ref");
  writeCellRange(out, *ref);
  bool anyColumn = false;
  if (!autoFilter.empty()) {
    forEachChild(autoFilter.inner, [&](const XmlElement& column) {
      if (column.open.local != "filterColumn" || column.empty()) return;
      const std::optional<long long> colId = parseInteger(trimXmlSpace(attrValue(column.open.attrs, "colId")));
      if (!colId || *colId < 0 || *colId > ref->endColumn - ref->startColumn) return;
      XmlElement values, criteria;
      bool hasValues = false, hasCriteria = false;
      std::string colors, fileOnly;
      std::string_view fileOnlyKind;
      forEachChild(column.inner, [&](const XmlElement& child) {
        if (!hasValues && child.open.local == "filters") {
          values = child;
          hasValues = true;
        } else if (!hasCriteria && child.open.local == "customFilters") {
          criteria = child;
          hasCriteria = true;
        } else if (colors.empty() && fileOnly.empty() && child.open.local == "colorFilter") {
          colors = colorFilterJson(child, dxfs);
          if (colors.empty()) {
            fileOnly = keptColorFilterJson(child, dxfs);
            fileOnlyKind = child.open.local;
          }
        } else if (fileOnly.empty() && (child.open.local == "top10" || child.open.local == "dynamicFilter" ||
                                        child.open.local == "iconFilter")) {
          fileOnly = fileOnlyFilterJson(child);
          fileOnlyKind = child.open.local;
        }
      });
      if (!hasValues && !hasCriteria && colors.empty() && fileOnly.empty()) return;
      if (!anyColumn) {
        out.key("filterColumns");
        out.beginArray();
        anyColumn = true;
      }
      out.beginObject();
      out.key("colId");
      out.integer(base == FilterColumnBase::Sheet ? ref->startColumn + *colId : *colId);
      if (hasValues) {
        writeValueFilter(out, values);
      } else if (hasCriteria) {
        writeOperatorFilter(out, criteria);
      } else if (!colors.empty()) {
        out.key("colorFilters");
        out.raw(colors);
      } else {
        out.key(fileOnlyKind);
        out.raw(fileOnly);
      }
      out.endObject();
    });
  }
  if (anyColumn) out.endArray();
  out.endObject();
  return text;
}

}  // namespace tovals::xlsxread
