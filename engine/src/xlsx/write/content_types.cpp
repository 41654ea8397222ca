#include "xlsx/write/content_types.h"

#include <algorithm>
#include <vector>

#include "package/image_types.h"
#include "xlsx/write/write_text.h"

namespace tovals::xlsxwrite {
namespace {

constexpr std::string_view kSpreadsheetMl = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

void appendDefault(std::string& out, std::string_view extension, std::string_view contentType) {
    out += "<Default Extension=\"";
    out += extension;
    out += "\" ContentType=\"";
    out += contentType;
    out += "\"/>";
}

void appendOverride(std::string& out, std::string_view partName, std::string_view contentType) {
    out += "<Override PartName=\"";
    out += partName;
    out += "\" ContentType=\"";
    out += contentType;
    out += "\"/>";
}

}  // namespace

std::string buildContentTypesXml(const PackagePlan& plan) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    appendDefault(out, "xml", "application/xml");
    appendDefault(out, "rels", "application/vnd.openxmlformats-package.relationships+xml");
    if (plan.commentParts > 0) appendDefault(out, "vml", "application/vnd.openxmlformats-officedocument.vmlDrawing");
    for (std::string_view ext : plan.imageExtensions) {
        if (ext == "jpeg") {
            appendDefault(out, "jpg", "image/jpeg");
            appendDefault(out, "jpeg", "image/jpeg");
        } else if (ext == "svg") {
            appendDefault(out, "svg", "image/svg+xml");
        } else {
            appendDefault(out, ext, imageContentTypeForExt(ext));
        }
    }
    appendOverride(out, "/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
    appendOverride(out, "/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml");
    appendOverride(out, "/xl/workbook.xml", std::string(kSpreadsheetMl) + "sheet.main+xml");
    appendOverride(out, "/xl/styles.xml", std::string(kSpreadsheetMl) + "styles+xml");
    const std::string worksheet = std::string(kSpreadsheetMl) + "worksheet+xml";
    for (const PlannedSheet& sheet : plan.sheets) {
        std::string partName = sheet.chartSheet ? "/xl/chartsheets/sheet" : "/xl/worksheets/sheet";
        appendInt(partName, sheet.number);
        partName += ".xml";
        appendOverride(out, partName, sheet.chartSheet ? std::string(kSpreadsheetMl) + "chartsheet+xml" : worksheet);
    }
    const auto appendNumbered = [&out](std::string_view prefix, int count, std::string_view contentType) {
        for (int k = 1; k <= count; ++k) {
            std::string partName(prefix);
            appendInt(partName, k);
            partName += ".xml";
            appendOverride(out, partName, contentType);
        }
    };
    appendNumbered("/xl/tables/table", plan.tableParts, std::string(kSpreadsheetMl) + "table+xml");
    if (plan.sharedStrings) appendOverride(out, "/xl/sharedStrings.xml", std::string(kSpreadsheetMl) + "sharedStrings+xml");
    if (plan.cellMetadata) appendOverride(out, "/xl/metadata.xml", std::string(kSpreadsheetMl) + "sheetMetadata+xml");
    appendNumbered("/xl/comments", plan.commentParts, std::string(kSpreadsheetMl) + "comments+xml");
    appendNumbered("/xl/drawings/drawing", plan.drawingParts, "application/vnd.openxmlformats-officedocument.drawing+xml");
    // Charts by file name as text: chart1, chart10, chart2.
    std::vector<std::string> charts;
    for (int m = 1; m <= plan.chartParts; ++m) {
        std::string partName = "/xl/charts/chart";
        appendInt(partName, m);
        charts.push_back(partName + ".xml");
    }
    std::sort(charts.begin(), charts.end());
    for (const std::string& chart : charts) {
        appendOverride(out, chart, "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    }
    for (const auto& [partName, contentType] : plan.chartRelatedParts) appendOverride(out, partName, contentType);
    out += "</Types>";
    return out;
}

}  // namespace tovals::xlsxwrite
