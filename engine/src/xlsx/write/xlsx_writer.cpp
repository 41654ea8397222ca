#include "tovals/xlsx/xlsx.h"

#include <string>
#include <vector>

#include "xlsx/write/content_types.h"
#include "xlsx/write/package_plan.h"
#include "xlsx/write/part_compression.h"
#include "xlsx/write/relationships.h"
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
    parseSnapshotJson(dom.doc, snapshotJson);
    const JsonValue& workbook = dom.doc;

    PackagePlan plan;
    plan.sheets = planSheets(workbook);
    const SharedStringCache strings = populateSharedStringCache(workbook);
    plan.sharedStrings = !strings.entries.empty();
    plan.date1904 = isTruthy(member(&workbook, "date1904"));
    StyleRegistry styles = buildStyleRegistry(member(&workbook, "styles"));

    // Entries in package order; the styles part is built last but stands fifth.
    std::vector<ZipEntry> entries;
    entries.reserve(6 + plan.sheets.size());
    entries.push_back(compressPart("[Content_Types].xml", buildContentTypesXml(plan)));
    entries.push_back(compressPart("_rels/.rels", buildRootRelationshipsXml()));
    entries.push_back(compressPart("xl/workbook.xml", buildWorkbookXml(plan)));
    entries.push_back(compressPart("xl/_rels/workbook.xml.rels", buildWorkbookRelationshipsXml(plan)));
    const std::size_t stylesSlot = entries.size();
    entries.emplace_back();

    // One buffer for every sheet part, compressed chunk by chunk while it is written.
    std::string part;
    CellWriter cells{styles, strings, {}, {}, {}};
    for (std::size_t i = 0; i < plan.sheets.size(); ++i) {
        WorksheetInput input;
        input.sheet = plan.sheets[i].sheet;
        input.selected = i == 0;
        std::string name = "xl/worksheets/sheet";
        appendInt(name, plan.sheets[i].number);
        name += ".xml";
        PartCompressor compressor(std::move(name));
        cells.drain = [&compressor](std::string& text) {
            compressor.append(text);
            text.clear();
        };
        buildWorksheetXml(part, input, cells);
        compressor.append(part);
        entries.push_back(compressor.finish());
    }
    cells.drain = nullptr;
    part = std::string();
    // Slots: sheet relationship parts, tables.
    if (plan.sharedStrings) entries.push_back(compressPart("xl/sharedStrings.xml", buildSharedStringsXml(strings)));
    // Slots: comments, drawings, charts, media.
    entries[stylesSlot] = compressPart("xl/styles.xml", buildStylesXml(styles));
    return assembleZip(entries);
}

}  // namespace tovals
