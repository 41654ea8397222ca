#include "xlsx/write/drawings.h"

#include <cmath>
#include <utility>

#include "xlsx/write/units.h"
#include "xlsx/write/write_text.h"
#include "xlsx/write/xml_escape.h"

namespace tovals::xlsxwrite {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
constexpr std::string_view kRelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kChartNs = "http://schemas.openxmlformats.org/drawingml/2006/chart";

struct AnchorPoint {
    long long column = 0;
    double columnOffset = 0;
    long long row = 0;
    double rowOffset = 0;
};

double pixels(const JsonValue* value) { return numberOf(value).value_or(0); }

long long cellIndex(const JsonValue* value, long long limit) {
    const double number = pixels(value);
    if (number <= 0) return 0;
    return static_cast<long long>(std::fmin(std::trunc(number), static_cast<double>(limit - 1)));
}

AnchorPoint pointOf(const JsonValue* point) {
    return {cellIndex(member(point, "column"), kMaxColumns), pixels(member(point, "columnOffset")),
            cellIndex(member(point, "row"), kMaxRows), pixels(member(point, "rowOffset"))};
}

void appendPoint(std::string& out, std::string_view element, const AnchorPoint& point) {
    out += "<xdr:";
    out += element;
    out += "><xdr:col>";
    appendInt(out, point.column);
    out += "</xdr:col><xdr:colOff>";
    appendInt(out, pixelsToEmu(point.columnOffset));
    out += "</xdr:colOff><xdr:row>";
    appendInt(out, point.row);
    out += "</xdr:row><xdr:rowOff>";
    appendInt(out, pixelsToEmu(point.rowOffset));
    out += "</xdr:rowOff></xdr:";
    out += element;
    out += ">";
}

// A chart sheet's drawing is placed on the page, not on cells: from its corner at the record's size.
void appendAbsoluteAnchorStart(std::string& out, const JsonValue& record) {
    out += "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext";
    appendIntAttribute(out, "cx", pixelsToEmu(pixels(member(&record, "width"))));
    appendIntAttribute(out, "cy", pixelsToEmu(pixels(member(&record, "height"))));
    out += "/>";
}

// The sheet's column widths and row heights in pixels, as the written part gives them to other
// programs: the record's, else the format's own defaults (8.43 characters, 15 points), which is what a
// part without them means.
struct SheetSizes {
    const JsonValue* columns = nullptr;
    const JsonValue* rows = nullptr;
    double columnWidth = 64;
    double rowHeight = 20;
};

SheetSizes sizesOf(const JsonValue* sheet) {
    SheetSizes sizes;
    sizes.columns = member(sheet, "columnData");
    sizes.rows = member(sheet, "rowData");
    if (const auto w = numberOf(member(sheet, "defaultColumnWidth")); w && *w > 0) sizes.columnWidth = *w;
    if (const auto h = numberOf(member(sheet, "defaultRowHeight")); h && *h > 0) sizes.rowHeight = *h;
    return sizes;
}

// One column's or row's size: its own, 0 when hidden, else the default.
double sizeAt(const JsonValue* list, long long index, std::string_view key, double fallback) {
    if (!list || !list->IsObject()) return fallback;
    const std::string name = std::to_string(index);
    const JsonValue* entry = member(list, name);
    if (!entry) return fallback;
    if (isOn(member(entry, "hd"))) return 0;
    const auto size = numberOf(member(entry, key));
    return size && *size > 0 ? *size : fallback;
}

// The cell and offset `extent` pixels on from `start` along columns or rows (hidden ones take none).
void advance(long long& index, double& offset, double extent, const JsonValue* list, std::string_view key, double fallback,
             long long limit) {
    double remaining = offset + std::fmax(0.0, extent);
    while (index < limit - 1) {
        const double size = sizeAt(list, index, key, fallback);
        if (remaining < size || (size == 0 && remaining == 0)) break;
        remaining -= size;
        ++index;
    }
    offset = remaining;
}

// Where a box of the record's size ends when laid out on the sheet's cells.
AnchorPoint endOnCells(const AnchorPoint& start, const JsonValue& record, const SheetSizes& sizes) {
    AnchorPoint end = start;
    advance(end.column, end.columnOffset, pixels(member(&record, "width")), sizes.columns, "w", sizes.columnWidth, kMaxColumns);
    advance(end.row, end.rowOffset, pixels(member(&record, "height")), sizes.rows, "h", sizes.rowHeight, kMaxRows);
    return end;
}

void appendAnchorStart(std::string& out, const JsonValue& record, bool absolute, bool chart, const SheetSizes& sizes) {
    if (absolute) {
        appendAbsoluteAnchorStart(out, record);
        return;
    }
    const JsonValue* transform = member(&record, "sheetTransform");
    const JsonValue* from = member(transform, "from");
    const JsonValue* to = member(transform, "to");
    const AnchorPoint start = from && from->IsObject() ? pointOf(from) : pointOf(&record);
    // A chart's box is drawn at its size, so its end cell is worked out from the sheet's sizes, as is a
    // picture's without an end of its own; a picture's end is the component's.
    const AnchorPoint end = !chart && to && to->IsObject() ? pointOf(to) : endOnCells(start, record, sizes);
    out += "<xdr:twoCellAnchor editAs=\"oneCell\">";
    appendPoint(out, "from", start);
    appendPoint(out, "to", end);
}

// The component's crop (what is cut off each side, in pixels of the drawn box) as the file's: each
// side in thousandths of a percent of the whole picture. Nothing without a cut or for a cut that
// does not fit.
void appendCrop(std::string& out, const JsonValue& record) {
    const JsonValue* crop = member(&record, "srcRect");
    if (!crop || !crop->IsObject()) return;
    const double left = pixels(member(crop, "left")), top = pixels(member(crop, "top"));
    const double right = pixels(member(crop, "right")), bottom = pixels(member(crop, "bottom"));
    const double width = pixels(member(&record, "width")), height = pixels(member(&record, "height"));
    if (left < 0 || top < 0 || right < 0 || bottom < 0 || width <= 0 || height <= 0) return;
    if (left + top + right + bottom == 0) return;
    const auto share = [](double cut, double whole) { return static_cast<long long>(std::llround(cut / whole * 100000)); };
    const double wholeWidth = width + left + right, wholeHeight = height + top + bottom;
    out += "<a:srcRect";
    if (left > 0) appendIntAttribute(out, "l", share(left, wholeWidth));
    if (top > 0) appendIntAttribute(out, "t", share(top, wholeHeight));
    if (right > 0) appendIntAttribute(out, "r", share(right, wholeWidth));
    if (bottom > 0) appendIntAttribute(out, "b", share(bottom, wholeHeight));
    out += "/>";
}

bool isChart(const JsonValue& record) {
    const auto type = numberOf(member(&record, "drawingType"));
    const JsonValue* chart = member(&record, "chart");
    return (type && *type == 1) || (chart && chart->IsObject());
}

void appendRelationship(std::string& out, long long id, std::string_view type, std::string_view target) {
    out += "<Relationship Id=\"rId";
    appendInt(out, id);
    out += "\" Type=\"";
    out += kRelationshipsNs;
    out += "/";
    out += type;
    out += "\" Target=\"";
    out += target;
    out += "\"/>";
}

// The picture's name: its drawing id without the characters markup would need escaped.
std::string pictureName(const JsonValue& record, long long k) {
    std::string name;
    for (char c : textOf(member(&record, "drawingId")).value_or("")) {
        if (c != '<' && c != '>' && c != '&' && c != '"' && c != '\'') name.push_back(c);
    }
    if (name.empty()) {
        name = "pic";
        appendInt(name, k + 1);
    }
    return xmlEscape(name, XmlPlace::Attribute);
}

// One sheet's part; false when no record could be written.
bool buildPart(const JsonValue& list, DrawingPart& part, DrawingParts& parts, const PlannedSheet& owner,
               const ChartCellSource& cells) {
    std::string anchors;
    std::string relationships;
    const bool absolute = owner.chartSheet;
    const SheetSizes sizes = sizesOf(owner.sheet);
    const std::string_view anchorEnd = absolute ? "</xdr:absoluteAnchor>" : "</xdr:twoCellAnchor>";
    long long k = 0;
    for (const JsonValue& record : list.GetArray()) {
        if (!record.IsObject()) continue;
        if (isChart(record)) {
            const int m = static_cast<int>(parts.charts.size()) + 1;
            parts.charts.push_back(buildChartPart(record, m, owner, cells));
            appendAnchorStart(anchors, record, absolute, true, sizes);
            anchors += "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr";
            appendIntAttribute(anchors, "id", 2 + k);
            anchors += " name=\"Chart ";
            appendInt(anchors, k + 1);
            anchors += "\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>"
                       "<xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext";
            appendIntAttribute(anchors, "cx", pixelsToEmu(pixels(member(&record, "width"))));
            appendIntAttribute(anchors, "cy", pixelsToEmu(pixels(member(&record, "height"))));
            anchors += "/></xdr:xfrm><a:graphic><a:graphicData uri=\"";
            anchors += kChartNs;
            anchors += "\"><c:chart xmlns:c=\"";
            anchors += kChartNs;
            anchors += "\" xmlns:r=\"";
            anchors += kRelationshipsNs;
            anchors += "\" r:id=\"rId";
            appendInt(anchors, k + 1);
            anchors += "\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/>";
            anchors += anchorEnd;
            std::string target = "../charts/chart";
            appendInt(target, m);
            target += ".xml";
            appendRelationship(relationships, k + 1, "chart", target);
            ++k;
            continue;
        }
        const long long media = addMedia(parts.media, textOf(member(&record, "source")).value_or(""));
        if (media < 0) continue;
        appendAnchorStart(anchors, record, absolute, false, sizes);
        anchors += "<xdr:pic><xdr:nvPicPr><xdr:cNvPr";
        appendIntAttribute(anchors, "id", 2 + k);
        anchors += " name=\"" + pictureName(record, k) + "\"/>";
        anchors += isTruthy(member(&record, "lockAspectRatio")) ? "<xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>"
                                                                : "<xdr:cNvPicPr/></xdr:nvPicPr>";
        anchors += "<xdr:blipFill><a:blip xmlns:r=\"";
        anchors += kRelationshipsNs;
        anchors += "\" r:embed=\"rId";
        appendInt(anchors, k + 1);
        anchors += "\"/>";
        appendCrop(anchors, record);
        anchors += "<a:stretch><a:fillRect/></a:stretch></xdr:blipFill>"
                   "<xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext";
        appendIntAttribute(anchors, "cx", pixelsToEmu(pixels(member(&record, "width"))));
        appendIntAttribute(anchors, "cy", pixelsToEmu(pixels(member(&record, "height"))));
        anchors += "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/>";
        anchors += anchorEnd;
        appendRelationship(relationships, k + 1, "image",
                           "../media/" + parts.media.files[static_cast<std::size_t>(media)].fileName);
        ++k;
    }
    if (k == 0) return false;
    part.xml.assign(kDeclaration);
    part.xml += "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
                "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"";
    part.xml += kRelationshipsNs;
    part.xml += "\">";
    part.xml += anchors;
    part.xml += "</xdr:wsDr>";
    part.relationshipsXml.assign(kDeclaration);
    part.relationshipsXml += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    part.relationshipsXml += relationships;
    part.relationshipsXml += "</Relationships>";
    return true;
}

}  // namespace

DrawingParts buildDrawingParts(const JsonValue* drawingsMap, std::vector<PlannedSheet>& sheets, const SnapshotDom& dom) {
    DrawingParts parts;
    if (!drawingsMap || !drawingsMap->IsObject()) return parts;
    // Sheet id to list, in the order the ids first appear; a later list replaces an earlier one.
    std::vector<std::pair<std::string_view, const JsonValue*>> lists;
    for (auto workbook = drawingsMap->MemberBegin(); workbook != drawingsMap->MemberEnd(); ++workbook) {
        if (!workbook->value.IsObject()) continue;
        for (auto sheet = workbook->value.MemberBegin(); sheet != workbook->value.MemberEnd(); ++sheet) {
            if (!sheet->value.IsArray() || sheet->value.Empty()) continue;
            const std::string_view id = keyOf(sheet->name);
            bool replaced = false;
            for (auto& entry : lists) {
                if (entry.first != id) continue;
                entry.second = &sheet->value;
                replaced = true;
            }
            if (!replaced) lists.emplace_back(id, &sheet->value);
        }
    }
    for (const auto& [id, list] : lists) {
        PlannedSheet* owner = nullptr;
        for (PlannedSheet& sheet : sheets) {
            if (sheet.sheet && sheet.id == id) owner = &sheet;
        }
        if (!owner) continue;
        DrawingPart part;
        part.number = static_cast<int>(parts.parts.size()) + 1;
        if (!buildPart(*list, part, parts, *owner, ChartCellSource{dom, sheets})) continue;
        owner->drawingPart = part.number;
        parts.parts.push_back(std::move(part));
    }
    return parts;
}

}  // namespace tovals::xlsxwrite
