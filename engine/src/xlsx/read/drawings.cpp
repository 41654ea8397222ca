#include "xlsx/read/drawings.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "json/json_writer.h"
#include "package/image_types.h"
#include "text/base64.h"
#include "text/xml_scan.h"
#include "xlsx/read/charts.h"
#include "xlsx/read/sheet_features.h"
#include "xlsx/read/drawing_units.h"
#include "package/relationships.h"

namespace tovals::xlsxread {
namespace {

struct AnchorPoint {
  long long column = 0;
  double columnOffset = 0;  // pixels
  long long row = 0;
  double rowOffset = 0;
};

struct Geometry {
  double offX = 0, offY = 0, cx = 0, cy = 0;  // EMU
  double angle = 0;                           // degrees
};

// The anchor's object and where it sits.
struct Anchor {
  std::optional<AnchorPoint> from, to;
  double extCx = 0, extCy = 0;  // a one-cell or absolute anchor's own size, EMU
  double posX = 0, posY = 0;    // an absolute anchor's position, EMU
  std::optional<XmlElement> object;  // <pic> or <graphicFrame>
};

double numberIn(std::string_view inner) {
  return parseNumber(trimXmlSpace(xmlTextContent(inner))).value_or(0);
}

// Unreadable parts count as 0.
AnchorPoint parseAnchorPoint(const XmlElement& point) {
  AnchorPoint p;
  if (point.empty()) return p;
  forEachChild(point.inner, [&](const XmlElement& child) {
    if (child.empty()) return;
    const std::string_view name = child.open.local;
    if (name == "col") p.column = parseInteger(trimXmlSpace(xmlTextContent(child.inner))).value_or(0);
    else if (name == "row") p.row = parseInteger(trimXmlSpace(xmlTextContent(child.inner))).value_or(0);
    else if (name == "colOff") p.columnOffset = emuToPx(numberIn(child.inner));
    else if (name == "rowOff") p.rowOffset = emuToPx(numberIn(child.inner));
  });
  return p;
}

double numberAttr(std::string_view attrs, std::string_view name) {
  return parseNumber(trimXmlSpace(attrValue(attrs, name))).value_or(0);
}

// <xfrm rot><off x y/><ext cx cy/></xfrm>
Geometry readXfrm(const XmlElement& xfrm) {
  Geometry g;
  g.angle = parseRotation(trimXmlSpace(attrValue(xfrm.open.attrs, "rot")));
  if (xfrm.empty()) return g;
  forEachChild(xfrm.inner, [&](const XmlElement& child) {
    if (child.open.local == "off") {
      g.offX = numberAttr(child.open.attrs, "x");
      g.offY = numberAttr(child.open.attrs, "y");
    } else if (child.open.local == "ext") {
      g.cx = numberAttr(child.open.attrs, "cx");
      g.cy = numberAttr(child.open.attrs, "cy");
    }
  });
  return g;
}

bool isDrawingObject(std::string_view local) { return local == "pic" || local == "graphicFrame"; }

// The object of an anchor, also when a newer producer wraps it in alternate content.
void findObject(std::string_view inner, Anchor& anchor) {
  forEachChild(inner, [&](const XmlElement& child) {
    if (anchor.object) return;
    const std::string_view name = child.open.local;
    if (isDrawingObject(name)) {
      anchor.object = child;
    } else if (name == "AlternateContent" && !child.empty()) {
      XmlElement choice;
      if (findElement(child.inner, "Choice", choice) && !choice.empty()) {
        forEachChild(choice.inner, [&](const XmlElement& option) {
          if (!anchor.object && isDrawingObject(option.open.local)) anchor.object = option;
        });
      }
    }
  });
}

Anchor readAnchor(const XmlElement& element) {
  Anchor anchor;
  if (element.empty()) return anchor;
  forEachChild(element.inner, [&](const XmlElement& child) {
    const std::string_view name = child.open.local;
    if (name == "from" && !anchor.from) anchor.from = parseAnchorPoint(child);
    else if (name == "to" && !anchor.to) anchor.to = parseAnchorPoint(child);
    else if (name == "ext") {
      anchor.extCx = numberAttr(child.open.attrs, "cx");
      anchor.extCy = numberAttr(child.open.attrs, "cy");
    } else if (name == "pos") {
      anchor.posX = numberAttr(child.open.attrs, "x");
      anchor.posY = numberAttr(child.open.attrs, "y");
    }
  });
  findObject(element.inner, anchor);
  return anchor;
}

// The drawing relationships' target part, resolved from the drawing's folder.
const Relationship* internalRelationship(const std::vector<Relationship>& rels, std::string_view id) {
  const Relationship* rel = findRelationship(rels, id);
  return rel && rel->targetMode.empty() ? rel : nullptr;
}

void writePoint(JsonWriter& out, const AnchorPoint& p) {
  out.beginObject();
  out.key("column");
  out.integer(p.column);
  out.key("columnOffset");
  out.number(p.columnOffset);
  out.key("row");
  out.integer(p.row);
  out.key("rowOffset");
  out.number(p.rowOffset);
  out.endObject();
}

void writeOrientation(JsonWriter& out, double angle) {
  out.key("flipY");
  out.boolean(false);
  out.key("flipX");
  out.boolean(false);
  out.key("angle");
  out.number(angle);
  out.key("skewX");
  out.integer(0);
  out.key("skewY");
  out.integer(0);
}

// What a crop cuts off each side, in pixels of the drawn box (the component's form).
struct Crop {
  double left = 0, top = 0, right = 0, bottom = 0;
};

struct RecordInput {
  long long k = 0;
  std::optional<Crop> crop;
  bool lockAspectRatio = false;  // the file keeps the picture's proportions when it is resized
  bool chart = false;
  ChartSummary summary;      // a chart's kind, title and data, as its part says
  std::string originalJson;  // a chart part that can be written back as it came, with what it names
  std::string_view source;
  AnchorPoint from;
  std::optional<AnchorPoint> to;
  Geometry geometry;
  double width = 0, height = 0;  // rounded pixels
};

void writeRecord(JsonWriter& out, const RecordInput& in, DrawingReadContext& context) {
  std::string id = "drw-";
  appendInteger(id, in.k);
  id.push_back('-');
  context.ids.appendBase36(id, 6);
  out.beginObject();
  out.key("drawingId");
  out.string(id);
  out.key("drawingType");
  out.integer(in.chart ? 1 : 0);
  out.key("imageSourceType");
  out.string("BASE64");
  out.key("source");
  out.string(in.source);
  out.key("unitId");
  out.string(context.workbookId);
  out.key("subUnitId");
  out.string(context.sheetId);
  out.key("column");
  out.integer(in.from.column);
  out.key("columnOffset");
  out.number(in.from.columnOffset);
  out.key("row");
  out.integer(in.from.row);
  out.key("rowOffset");
  out.number(in.from.rowOffset);
  out.key("width");
  out.number(in.width);
  out.key("height");
  out.number(in.height);

  AnchorPoint to;
  if (in.to) {
    to = *in.to;
  } else {
    to.column = in.from.column + std::max(1.0, roundPx(in.width / 100));
    to.row = in.from.row + std::max(1.0, roundPx(in.height / 20));
  }
  out.key("sheetTransform");
  out.beginObject();
  out.key("from");
  writePoint(out, in.from);
  out.key("to");
  writePoint(out, to);
  writeOrientation(out, in.geometry.angle);
  out.endObject();

  out.key("transform");
  out.beginObject();
  out.key("left");
  out.number(roundPx(emuToPx(in.geometry.offX)));
  out.key("top");
  out.number(roundPx(emuToPx(in.geometry.offY)));
  out.key("width");
  out.number(in.width);
  out.key("height");
  out.number(in.height);
  writeOrientation(out, in.geometry.angle);
  out.endObject();

  if (in.lockAspectRatio) {
    out.key("lockAspectRatio");
    out.boolean(true);
  }
  if (in.crop) {
    out.key("srcRect");
    out.beginObject();
    out.key("left");
    out.number(in.crop->left);
    out.key("top");
    out.number(in.crop->top);
    out.key("right");
    out.number(in.crop->right);
    out.key("bottom");
    out.number(in.crop->bottom);
    out.endObject();
  }

  if (in.chart) {
    // Without data of its own the chart covers the cells under it, as a placeholder would.
    ChartCells cells{in.from.row, in.to ? in.to->row : in.from.row + 15, in.from.column,
                     in.to ? in.to->column : in.from.column + 5};
    std::string_view sheetName;
    if (in.summary.data) {
      cells = in.summary.data->cells;
      sheetName = in.summary.data->sheetName;
    }
    out.key("chart");
    out.beginObject();
    out.key("chartType");
    out.string(in.summary.chartType);
    out.key("title");
    out.string(in.summary.title);
    out.key("range");
    out.beginObject();
    out.key("startRow");
    out.integer(cells.startRow);
    out.key("endRow");
    out.integer(cells.endRow);
    out.key("startColumn");
    out.integer(cells.startColumn);
    out.key("endColumn");
    out.integer(cells.endColumn);
    out.endObject();
    out.key("sheetName");
    out.string(sheetName);
    if (!in.originalJson.empty()) {
      out.key("original");
      out.raw(in.originalJson);
    }
    out.endObject();
  }
  out.endObject();
}

// A size from the object's own extent, else the one-cell anchor's, else the fallback.
double sizePx(double objectEmu, double anchorEmu, double fallback) {
  if (objectEmu > 0) return roundPx(emuToPx(objectEmu));
  if (anchorEmu > 0) return roundPx(emuToPx(anchorEmu));
  return fallback;
}

// A <a:srcRect> gives each side's cut in thousandths of a percent of the picture; the box shows what
// is left, so the cuts in the box's pixels are those fractions of the whole picture drawn at its
// scale. Nothing when there is no cut, or the cuts leave nothing (or grow the picture: negative
// values pad, which the grid cannot draw).
std::optional<Crop> readCrop(const XmlElement& blipFill, double width, double height) {
  XmlElement rect;
  if (!findElement(blipFill.inner, "srcRect", rect)) return std::nullopt;
  const auto side = [&](std::string_view name) { return numberAttr(rect.open.attrs, name) / 100000; };
  const double l = side("l"), t = side("t"), r = side("r"), b = side("b");
  if (l < 0 || t < 0 || r < 0 || b < 0 || l + r >= 1 || t + b >= 1) return std::nullopt;
  if (l == 0 && t == 0 && r == 0 && b == 0) return std::nullopt;
  const double wholeWidth = width / (1 - l - r), wholeHeight = height / (1 - t - b);
  return Crop{l * wholeWidth, t * wholeHeight, r * wholeWidth, b * wholeHeight};
}

bool readPicture(const XmlElement& pic, const Anchor& anchor, RecordInput& in, const std::vector<Relationship>& rels,
                 std::string_view drawingFolder, DrawingReadContext& context) {
  if (pic.empty()) return false;
  XmlElement spPr, xfrm;
  if (findElement(pic.inner, "spPr", spPr) && !spPr.empty() && findElement(spPr.inner, "xfrm", xfrm)) {
    in.geometry = readXfrm(xfrm);
  }
  const double spanColumns = anchor.to ? std::max(1LL, anchor.to->column - anchor.from->column) : 1;
  const double spanRows = anchor.to ? std::max(1LL, anchor.to->row - anchor.from->row) : 1;
  in.width = sizePx(in.geometry.cx, anchor.extCx, 100 * spanColumns);
  in.height = sizePx(in.geometry.cy, anchor.extCy, 20 * spanRows);

  XmlElement locks;
  in.lockAspectRatio = findElement(pic.inner, "picLocks", locks) && isXmlTrue(trimXmlSpace(attrValue(locks.open.attrs, "noChangeAspect")));
  XmlElement blipFill, blip;
  if (findElement(pic.inner, "blipFill", blipFill) && !blipFill.empty()) in.crop = readCrop(blipFill, in.width, in.height);
  if (!findElement(pic.inner, "blip", blip)) return false;
  const std::vector<XmlAttr> attrs = parseAttrs(blip.open.attrs);
  const std::string_view* embed = findPrefixedAttr(attrs, "embed");
  if (!embed) return false;
  const Relationship* rel = internalRelationship(rels, decodeXmlEntities(*embed));
  if (!rel) return false;
  const std::string* url = context.media.dataUrl(resolvePartPath(drawingFolder, rel->target));
  if (!url) return false;
  in.source = *url;
  return true;
}

// The content type a part named by a chart gets; empty for kinds that are not kept.
std::string_view keptPartContentType(std::string_view kind, std::string_view path, std::span<const std::uint8_t> bytes) {
  if (kind == "chartStyle") return "application/vnd.ms-office.chartstyle+xml";
  if (kind == "chartColorStyle") return "application/vnd.ms-office.chartcolorstyle+xml";
  if (kind == "themeOverride") return "application/vnd.openxmlformats-officedocument.themeOverride+xml";
  if (kind == "chartUserShapes") return "application/vnd.openxmlformats-officedocument.drawingml.chartshapes+xml";
  if (kind == "image") {
    const std::optional<ImageType> type = imageTypeOf(bytes);
    return type ? type->mime : std::string_view();
  }
  if (kind == "package") {
    if (path.ends_with(".xlsx")) return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (path.ends_with(".xlsm")) return "application/vnd.ms-excel.sheet.macroEnabled.12";
    if (path.ends_with(".docx")) return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    return {};
  }
  if (kind == "oleObject") return "application/vnd.openxmlformats-officedocument.oleObject";
  return {};
}

// {"xml": the part's text, "parts": what its relationships name} when all of it can be written back
// as it came: the part passes the schema check, and every part it names exists, is of a kind we can
// type and names nothing further. Otherwise the empty text, and the chart is written from its payload.
std::string originalChartJson(const std::string& chartXml, const std::string& chartPath, const PartReader& parts) {
  if (!chartPartIsSchemaValid(chartXml)) return {};
  std::vector<Relationship> rels;
  if (const std::optional<std::string> relsXml = parts.optionalText(relationshipsPathFor(chartPath))) {
    rels = parseRelationships(*relsXml);
  }
  std::string text;
  JsonWriter out(text);
  out.beginObject();
  out.key("xml");
  out.string(chartXml);
  out.key("parts");
  out.beginArray();
  const std::string_view folder = partFolder(chartPath);
  for (const Relationship& rel : rels) {
    out.beginObject();
    out.key("id");
    out.string(rel.id);
    out.key("type");
    out.string(rel.type);
    if (rel.external()) {
      out.key("target");
      out.string(rel.target);
      out.key("external");
      out.boolean(true);
      out.endObject();
      continue;
    }
    const std::string path = resolvePartPath(folder, rel.target);
    if (parts.has(relationshipsPathFor(path))) return {};
    const std::optional<std::vector<std::uint8_t>> bytes = parts.bytes(path, maxPictureBytes());
    if (!bytes) return {};
    const std::string_view contentType = keptPartContentType(relationshipKind(rel.type), path, *bytes);
    if (contentType.empty()) return {};
    const std::size_t slash = path.rfind('/');
    out.key("name");
    out.string(slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1));
    out.key("contentType");
    out.string(contentType);
    out.key("base64");
    std::string base64;
    appendBase64(base64, *bytes);
    out.string(base64);
    out.endObject();
  }
  out.endArray();
  out.endObject();
  return text;
}

bool readChart(const XmlElement& frame, const Anchor& anchor, RecordInput& in, const std::vector<Relationship>& rels,
               std::string_view drawingFolder, DrawingReadContext& context) {
  if (frame.empty()) return false;
  XmlElement chart;
  if (!findElement(frame.inner, "chart", chart)) return false;
  const std::vector<XmlAttr> attrs = parseAttrs(chart.open.attrs);
  const std::string_view* id = findPrefixedAttr(attrs, "id");
  const Relationship* rel = id ? internalRelationship(rels, decodeXmlEntities(*id)) : nullptr;
  if (!rel) return false;
  // The frame's own xfrm, not one inside the chart's graphic.
  forEachChild(frame.inner, [&](const XmlElement& child) {
    if (child.open.local == "xfrm") in.geometry = readXfrm(child);
  });
  in.geometry.angle = 0;
  in.chart = true;
  in.width = sizePx(in.geometry.cx, anchor.extCx, 480);
  in.height = sizePx(in.geometry.cy, anchor.extCy, 300);
  // A missing or unreadable chart part still leaves its box, without kind, title or data.
  const std::optional<std::string> path = context.parts.locate(resolvePartPath(drawingFolder, rel->target));
  const std::optional<std::string> xml = path ? context.parts.optionalText(*path) : std::nullopt;
  if (xml) {
    in.summary = readChartSummary(*xml);
    if (in.summary.knownKind) in.originalJson = originalChartJson(*xml, *path, context.parts);
  }
  return true;
}

}  // namespace

std::string drawingRecordsJson(std::string_view drawingXml, std::string_view drawingPath, DrawingReadContext& context) {
  XmlElement root;
  std::size_t pos = 0;
  XmlTag tag;
  bool rootFound = false;
  while (!rootFound && nextTag(drawingXml, pos, tag)) {
    if (tag.kind == XmlTagKind::Open) {
      root = completeElement(drawingXml, tag);
      rootFound = true;
    }
  }
  if (!rootFound) return {};

  const std::string_view folder = partFolder(drawingPath);
  std::vector<Relationship> rels;
  if (const std::optional<std::string> relsXml = context.parts.optionalText(relationshipsPathFor(drawingPath))) {
    rels = parseRelationships(*relsXml);
  }

  std::string text;
  JsonWriter out(text);
  bool any = false;
  long long k = 0;
  const auto visitAnchor = [&](const XmlElement& element) {
    const std::string_view name = element.open.local;
    const bool absolute = name == "absoluteAnchor";
    if (name != "twoCellAnchor" && name != "oneCellAnchor" && !absolute) return;
    Anchor anchor = readAnchor(element);
    if (!anchor.object) return;
    // Absolute anchors hold the chart of a chart sheet: it is kept on the sheet, placed from A1 by its
    // position. Absolutely placed pictures are left out.
    if (absolute) {
      if (anchor.object->open.local != "graphicFrame") return;
      anchor.from = AnchorPoint{0, roundPx(emuToPx(anchor.posX)), 0, roundPx(emuToPx(anchor.posY))};
    }
    ++k;
    if (!anchor.from) return;
    RecordInput in;
    in.k = k;
    in.from = *anchor.from;
    in.to = name == "twoCellAnchor" ? anchor.to : std::nullopt;
    const bool read = anchor.object->open.local == "pic"
                          ? readPicture(*anchor.object, anchor, in, rels, folder, context)
                          : readChart(*anchor.object, anchor, in, rels, folder, context);
    if (!read) return;
    if (!any) {
      out.beginArray();
      any = true;
    }
    writeRecord(out, in, context);
  };
  forEachChild(root.inner, [&](const XmlElement& child) {
    if (child.open.local == "AlternateContent" && !child.empty()) {
      XmlElement choice;
      if (findElement(child.inner, "Choice", choice) && !choice.empty()) forEachChild(choice.inner, visitAnchor);
    } else {
      visitAnchor(child);
    }
  });
  if (any) out.endArray();
  return text;
}

}  // namespace tovals::xlsxread
