#include "xlsx/write/content_types.h"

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
    // Slot: one Default per image extension in use.
    appendOverride(out, "/xl/workbook.xml", std::string(kSpreadsheetMl) + "sheet.main+xml");
    appendOverride(out, "/xl/styles.xml", std::string(kSpreadsheetMl) + "styles+xml");
    const std::string worksheet = std::string(kSpreadsheetMl) + "worksheet+xml";
    for (const PlannedSheet& sheet : plan.sheets) {
        std::string partName = "/xl/worksheets/sheet";
        appendInt(partName, sheet.number);
        partName += ".xml";
        appendOverride(out, partName, worksheet);
    }
    // Slot: tables.
    if (plan.sharedStrings) appendOverride(out, "/xl/sharedStrings.xml", std::string(kSpreadsheetMl) + "sharedStrings+xml");
    // Slots: comments, drawings, charts.
    out += "</Types>";
    return out;
}

}  // namespace tovals::xlsxwrite
