#include "tovals/xlsx/xlsx.h"

#include <string>
#include <vector>

#include "xlsx/write/cell_metadata.h"
#include "xlsx/write/chartsheet.h"
#include "xlsx/write/content_types.h"
#include "xlsx/write/document_properties.h"
#include "xlsx/write/drawings.h"
#include "xlsx/write/package_plan.h"
#include "xlsx/write/part_compression.h"
#include "xlsx/write/relationships.h"
#include "xlsx/write/save_prepare.h"
#include "xlsx/write/shared_strings.h"
#include "xlsx/write/snapshot_json.h"
#include "xlsx/write/style_registry.h"
#include "xlsx/write/styles.h"
#include "xlsx/write/workbook.h"
#include "xlsx/write/worksheet.h"
#include "xlsx/write/write_text.h"

namespace tovals {

std::vector<std::uint8_t> buildXlsx(std::string_view snapshotJson) {
    using namespace xlsxwrite;
    SnapshotDom dom;
    parseSnapshotJson(dom, snapshotJson);
    prepareSnapshotForXlsx(dom.doc);
    const JsonValue& workbook = dom.doc;

    PackagePlan plan;
    plan.sheets = planSheets(workbook);
    plan.date1904 = isTruthy(member(&workbook, "date1904"));
    plan.definedNames = member(&workbook, "definedNames");
    plan.calcPr = member(&workbook, "calcPr");
    // A chart sheet the user typed into has become a worksheet: its cells must not be lost.
    for (PlannedSheet& sheet : plan.sheets) {
        const SheetCells* cells = sheet.chartSheet ? dom.cellsOf(sheet.sheet) : nullptr;
        if (cells && !cells->rows.empty()) sheet.chartSheet = false;
    }
    const std::vector<std::string> tables = planTables(plan);
    const std::vector<std::string> comments = planComments(plan);
    const std::vector<std::string> commentShapes = planCommentShapes(plan);
    DrawingParts drawings = buildDrawingParts(member(&workbook, "tovalsDrawings"), plan.sheets, dom);
    plan.drawingParts = static_cast<int>(drawings.parts.size());
    // A chart sheet whose chart could not be written is an empty worksheet.
    for (PlannedSheet& sheet : plan.sheets) sheet.chartSheet = sheet.chartSheet && sheet.drawingPart > 0;
    plan.chartParts = static_cast<int>(drawings.charts.size());
    for (const ChartPart& chart : drawings.charts) {
        for (const ChartRelatedPart& related : chart.related) plan.chartRelatedParts.emplace_back("/" + related.path, related.contentType);
    }
    for (const MediaFile& file : drawings.media.files) {
        bool seen = false;
        for (std::string_view ext : plan.imageExtensions) seen = seen || ext == file.ext;
        if (!seen) plan.imageExtensions.push_back(file.ext);
    }
    StyleRegistry styles = buildStyleRegistry(member(&workbook, "styles"));
    std::vector<DxfEntry> dxfs;

    // Entries in package order. The content types, the workbook's relationships and the styles depend
    // on what the sheets turn out to use, so they are built after the sheets into the slots kept here.
    std::vector<ZipEntry> entries;
    entries.reserve(8 + plan.sheets.size() * 2 + tables.size() + comments.size() * 2 + drawings.parts.size() * 2 +
                    drawings.charts.size() * 2 + plan.chartRelatedParts.size() + drawings.media.files.size());
    const std::size_t contentTypesSlot = entries.size();
    entries.emplace_back();
    entries.push_back(compressPart("_rels/.rels", buildRootRelationshipsXml()));
    entries.push_back(compressPart("docProps/core.xml", buildCorePropertiesXml(member(&workbook, "documentProperties"))));
    entries.push_back(compressPart("docProps/app.xml", buildAppPropertiesXml()));
    entries.push_back(compressPart("xl/workbook.xml", buildWorkbookXml(plan)));
    const std::size_t workbookRelationshipsSlot = entries.size();
    entries.emplace_back();
    const std::size_t stylesSlot = entries.size();
    entries.emplace_back();

    // One buffer for every sheet part, compressed chunk by chunk while it is written.
    std::string part;
    SharedStringTable strings;
    CellWriter cells{styles, strings, {}, {}, {}};
    std::vector<std::pair<std::string, std::string>> sheetRelationships;  // part name, part text
    for (std::size_t i = 0; i < plan.sheets.size(); ++i) {
        const PlannedSheet& planned = plan.sheets[i];
        if (planned.chartSheet) {
            std::string name = "xl/chartsheets/sheet";
            appendInt(name, planned.number);
            SheetRelationships relationships;
            relationships.drawingPart = planned.drawingPart;
            entries.push_back(compressPart(name + ".xml", buildChartsheetXml(relationships, i == 0)));
            sheetRelationships.emplace_back("xl/chartsheets/_rels/sheet" + name.substr(name.rfind("sheet") + 5) + ".xml.rels",
                                            buildSheetRelationshipsXml(relationships));
            continue;
        }
        WorksheetInput input;
        input.sheet = planned.sheet;
        input.cells = dom.cellsOf(planned.sheet);
        input.selected = i == 0;
        input.relationships.firstTable = planned.firstTable;
        input.relationships.tables = planned.tableCount;
        input.relationships.commentsPart = planned.commentsPart;
        input.relationships.drawingPart = planned.drawingPart;
        input.dxfs = &dxfs;
        std::string name = "xl/worksheets/sheet";
        appendInt(name, plan.sheets[i].number);
        name += ".xml";
        PartCompressor compressor(std::move(name));
        cells.drain = [&compressor](std::string& text) {
            compressor.append(text);
            text.clear();
        };
        const SheetRelationships relationships = buildWorksheetXml(part, input, cells);
        compressor.append(part);
        entries.push_back(compressor.finish());
        std::string relationshipsName = "xl/worksheets/_rels/sheet";
        appendInt(relationshipsName, planned.number);
        relationshipsName += ".xml.rels";
        if (!relationships.empty()) sheetRelationships.emplace_back(std::move(relationshipsName), buildSheetRelationshipsXml(relationships));
    }
    cells.drain = nullptr;
    part = std::string();
    for (const auto& [name, xml] : sheetRelationships) entries.push_back(compressPart(name, xml));
    const auto pushNumbered = [&entries](std::string_view prefix, std::size_t number, std::string_view suffix,
                                         std::string_view text) {
        std::string name(prefix);
        appendInt(name, static_cast<long long>(number));
        name += suffix;
        entries.push_back(compressPart(std::move(name), text));
    };
    for (std::size_t k = 0; k < tables.size(); ++k) pushNumbered("xl/tables/table", k + 1, ".xml", tables[k]);
    plan.sharedStrings = !strings.empty();
    if (plan.sharedStrings) entries.push_back(compressPart("xl/sharedStrings.xml", strings.xml()));
    plan.cellMetadata = cells.dynamicArrays;
    if (plan.cellMetadata) entries.push_back(compressPart("xl/metadata.xml", buildCellMetadataXml()));
    for (std::size_t n = 0; n < comments.size(); ++n) pushNumbered("xl/comments", n + 1, ".xml", comments[n]);
    for (std::size_t n = 0; n < commentShapes.size(); ++n) {
        pushNumbered("xl/drawings/vmlDrawing", n + 1, ".vml", commentShapes[n]);
    }
    for (const DrawingPart& drawing : drawings.parts) pushNumbered("xl/drawings/drawing", drawing.number, ".xml", drawing.xml);
    for (const DrawingPart& drawing : drawings.parts) {
        pushNumbered("xl/drawings/_rels/drawing", drawing.number, ".xml.rels", drawing.relationshipsXml);
    }
    for (std::size_t m = 1; m <= drawings.charts.size(); ++m) {
        const ChartPart& chart = drawings.charts[m - 1];
        pushNumbered("xl/charts/chart", m, ".xml", chart.xml);
        if (!chart.relationshipsXml.empty()) pushNumbered("xl/charts/_rels/chart", m, ".xml.rels", chart.relationshipsXml);
        for (const ChartRelatedPart& related : chart.related) entries.push_back(compressPart(related.path, related.bytes));
    }
    for (const MediaFile& file : drawings.media.files) entries.push_back(compressPart("xl/media/" + file.fileName, file.bytes));
    entries[contentTypesSlot] = compressPart("[Content_Types].xml", buildContentTypesXml(plan));
    entries[workbookRelationshipsSlot] = compressPart("xl/_rels/workbook.xml.rels", buildWorkbookRelationshipsXml(plan));
    entries[stylesSlot] = compressPart("xl/styles.xml", buildStylesXml(styles, dxfs));
    return assembleZip(entries);
}

}  // namespace tovals
