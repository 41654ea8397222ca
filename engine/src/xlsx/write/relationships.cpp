#include "xlsx/write/relationships.h"

#include "xlsx/write/write_text.h"
#include "xlsx/write/xml_escape.h"

namespace tovals::xlsxwrite {
namespace {

constexpr std::string_view kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
constexpr std::string_view kTypeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

void appendRelationship(std::string& out, std::string_view id, std::string_view type, std::string_view target) {
    out += "<Relationship Id=\"";
    out += id;
    out += "\" Type=\"";
    out += kTypeBase;
    out += type;
    out += "\" Target=\"";
    out += target;
    out += "\"/>";
}

}  // namespace

std::string buildRootRelationshipsXml() {
    std::string out(kHeader);
    appendRelationship(out, "rId1", "officeDocument", "xl/workbook.xml");
    out += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
           "Target=\"docProps/core.xml\"/>";
    appendRelationship(out, "rId3", "extended-properties", "docProps/app.xml");
    out += "</Relationships>";
    return out;
}

std::string buildWorkbookRelationshipsXml(const PackagePlan& plan) {
    std::string out(kHeader);
    for (const PlannedSheet& sheet : plan.sheets) {
        std::string id = "rId";
        appendInt(id, sheet.number);
        std::string target = sheet.chartSheet ? "chartsheets/sheet" : "worksheets/sheet";
        appendInt(target, sheet.number);
        target += ".xml";
        appendRelationship(out, id, sheet.chartSheet ? "chartsheet" : "worksheet", target);
    }
    appendRelationship(out, "rIdStyles", "styles", "styles.xml");
    if (plan.sharedStrings) appendRelationship(out, "rIdStrings", "sharedStrings", "sharedStrings.xml");
    if (plan.cellMetadata) appendRelationship(out, "rIdMetadata", "sheetMetadata", "metadata.xml");
    out += "</Relationships>";
    return out;
}

std::string buildSheetRelationshipsXml(const SheetRelationships& relationships) {
    std::string out(kHeader);
    std::string id;
    const auto numbered = [&id](int number) -> std::string_view {
        id = "rId";
        appendInt(id, number);
        return id;
    };
    for (int k = 0; k < relationships.hyperlinks(); ++k) {
        out += "<Relationship Id=\"";
        out += numbered(relationships.hyperlinkId(k));
        out += "\" Type=\"";
        out += kTypeBase;
        out += "hyperlink\" Target=\"";
        appendEscapeXmlAttribute(out, relationships.hyperlinkTargets[static_cast<std::size_t>(k)]);
        out += "\" TargetMode=\"External\"/>";
    }
    for (int k = 0; k < relationships.tables; ++k) {
        std::string target = "../tables/table";
        appendInt(target, relationships.firstTable + k);
        target += ".xml";
        appendRelationship(out, numbered(relationships.tableId(k)), "table", target);
    }
    if (relationships.commentsPart) {
        std::string target = "../comments";
        appendInt(target, relationships.commentsPart);
        target += ".xml";
        appendRelationship(out, numbered(relationships.commentsId()), "comments", target);
        target = "../drawings/vmlDrawing";
        appendInt(target, relationships.commentsPart);
        target += ".vml";
        appendRelationship(out, numbered(relationships.commentShapesId()), "vmlDrawing", target);
    }
    if (relationships.drawingPart) {
        std::string target = "../drawings/drawing";
        appendInt(target, relationships.drawingPart);
        target += ".xml";
        appendRelationship(out, numbered(relationships.drawingId()), "drawing", target);
    }
    out += "</Relationships>";
    return out;
}

}  // namespace tovals::xlsxwrite
