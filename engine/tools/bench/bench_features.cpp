/*
 * Builds a three-sheet workbook snapshot as JSON text, with a fixed amount of each spreadsheet
 * feature on top of generated cells. kSheets says what a sheet carries; sheetHead turns one plan
 * into a Json record and adds to the counts, and buildFeatureSnapshotJson leaves that record open
 * so it can append the cells directly as text. Drawings are collected on the way and written after
 * the sheets, behind the defined names. Row and column numbers are zero-based except inside A1
 * references and displayed text. describeFeatures prints the counts gathered during the build.
 */
#include "bench_features.h"

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "bench_png.h"
#include "bench_workbook.h"
#include "text/base64.h"
#include "tovals/text/a1.h"

namespace tovals::bench {
namespace {

using Json = nlohmann::ordered_json;

// Serves as the workbook's id, the unitId of a drawing and the key of the drawings map, which have
// to agree.
constexpr const char* kWorkbookId = "workbook-features";
constexpr int kPictureSize = 24;       // pixels of each generated PNG
constexpr int kPictureShown = 96;      // pixels on the sheet
constexpr int kPictureColumn = 14;     // O, right of the data and the merged blocks
constexpr int kChartColumn = 18;       // S
constexpr int kMergeColumn = 11;       // L:M
constexpr int kLastColumnUsed = 23;    // the chart's right edge

// How much of each feature one sheet carries; the totals are the ones the printed header shows.
struct SheetPlan {
    const char* id;
    const char* name;
    int hyperlinks;
    int comments;
    int conditionalFormats;
    int merges;
    int tables;  // each sheet's tables split its ten columns between them
    bool autoFilter;
    bool frozenFirstColumn;
    bool protectedSheet;
    const char* chartType;
};

// Adds up to 2000 hyperlinks, 1000 comments, 50 conditional formats, 400 merges and 5 tables. The
// order matters too, since links lead to the next sheet and localSheetId is derived from the
// position.
constexpr std::array<SheetPlan, kFeatureSheets> kSheets = {{
    {"s1", "Orders", 800, 500, 20, 200, 0, true, true, false, "bar"},
    {"s2", "Customers", 700, 300, 15, 100, 2, false, false, false, "line"},
    {"s3", "Archive", 500, 200, 15, 100, 3, false, false, true, "pie"},
}};
constexpr int kPicturesPerSheet = 10;
// definedNames picks the kind of name by fixed index ranges that end at 19, so a larger count
// would repeat its last name.
constexpr int kDefinedNames = 20;

// The header texts of the data columns, as benchCell writes them in row 0.
std::string headerOf(int column) {
    // Reading the header from benchCell keeps table columns and defined names equal to the text
    // actually in row 0.
    BenchCell cell;
    benchCell(0, column, cell);
    return cell.text;
}

// Both ends are inclusive.
Json cellRange(int startRow, int endRow, int startColumn, int endColumn) {
    return Json{{"startRow", startRow}, {"endRow", endRow}, {"startColumn", startColumn}, {"endColumn", endColumn}};
}

// "D2:D20000" for a data column below the header.
std::string columnBody(int column) {
    // a1Ref takes zero-based numbers, so row 1 is the second line of the sheet, just under the
    // header.
    return a1Ref(1, column) + ":" + a1Ref(kFeatureRows - 1, column);
}

// Rows 1 .. kFeatureRows-1 shared out evenly among `count` items.
int spreadRow(int index, int count) {
    // Multiplies in long long before dividing, to keep the spacing even and the product in range.
    // With 20,000 rows and 800 items, index 0 gives row 1, index 1 row 25 and index 799 row 19975.
    // Rows stay distinct while count is no larger than the number of data rows, so two links or
    // comments never share a cell. A count of zero must not get here.
    return 1 + static_cast<int>(static_cast<long long>(index) * (kFeatureRows - 1) / count);
}

// Links sit in column A. Each fifth one leads to the same row of the other sheet and the rest go
// to a web address, so 800 links make 160 internal and 640 external ones.
Json hyperlinks(const SheetPlan& sheet, const SheetPlan& other) {
    Json list = Json::array();
    for (int i = 0; i < sheet.hyperlinks; ++i) {
        const int row = spreadRow(i, sheet.hyperlinks);
        if (i % 5 == 4) {
            // The sheet names in kSheets are single words, so the reference needs no quotes around
            // the name. The same text goes into url and location.
            const std::string location = std::string(other.name) + "!" + a1Ref(row, 0);
            list.push_back({{"row", row}, {"column", 0}, {"url", location}, {"external", false}, {"location", location}});
        } else {
            // Row and sheet id together make the address different for each external link in the
            // workbook.
            const std::string url = "https://example.com/items/" + std::to_string(row) + "?sheet=" + sheet.id;
            list.push_back({{"row", row}, {"column", 0}, {"url", url}, {"external", true},
                            {"tooltip", "Item " + std::to_string(row)}});
        }
    }
    return list;
}

Json comments(const SheetPlan& sheet) {
    static constexpr std::array<const char*, 3> kAuthors = {"Ana Ruiz", "Ben Okafor", "Chen Wei"};
    Json list = Json::array();
    for (int i = 0; i < sheet.comments; ++i) {
        const int row = spreadRow(i, sheet.comments);
        // Column 7 is H. The comment text gives row + 1, the number a user sees beside the row,
        // and contains a line break.
        list.push_back({{"ref", a1Ref(row, 7)},
                        {"author", kAuthors[static_cast<std::size_t>(i) % kAuthors.size()]},
                        {"text", "Checked score in row " + std::to_string(row + 1) + ".\nFollow up next week."}});
    }
    return list;
}

// A threshold with just a type, enough for min and max. A percent threshold gets its value added
// by the caller.
Json valueObject(const char* type) { return Json{{"type", type}}; }

// Four kinds in turn (value above, value between, colour scale, data bar), each over its own block of rows.
Json conditionalFormats(const SheetPlan& sheet) {
    Json list = Json::array();
    // Integer division, so a few rows at the bottom can stay without a rule. With 20,000 rows and
    // 20 formats a block is 999 rows: the first covers rows 1 to 999, the second 1000 to 1998, and
    // 19 rows are left over. Blocks do not overlap, so no cell falls under two of these rules. The
    // plan's count must not be zero.
    const int block = (kFeatureRows - 1) / sheet.conditionalFormats;
    for (int k = 0; k < sheet.conditionalFormats; ++k) {
        const int first = 1 + k * block;
        const int last = first + block - 1;
        Json rule;
        Json ranges = Json::array();
        switch (k % 4) {
            case 0:
                ranges.push_back(cellRange(first, last, 7, 7));
                // Adding k gives each rule its own threshold, so no two of these rules on a sheet
                // are identical.
                rule = {{"type", "cellIs"}, {"operator", "greaterThan"}, {"value", 500 + k},
                        {"style", {{"bg", "FFFFEB9C"}, {"font", "FF9C5700"}, {"bold", true}}}};
                break;
            case 1:
                ranges.push_back(cellRange(first, last, 3, 3));
                ranges.push_back(cellRange(first, last, 9, 9));  // one rule over two blocks
                rule = {{"type", "cellIs"}, {"operator", "between"}, {"value", Json::array({100 + k, 800})},
                        {"style", {{"bg", "FFC6EFCE"}, {"italic", true}}}};
                break;
            case 2: {
                ranges.push_back(cellRange(first, last, 6, 6));
                // The midpoint is the one stop that needs a number: halfway between the lowest and
                // the highest value.
                Json middle = valueObject("percent");
                middle["value"] = 50;
                rule = {{"type", "colorScale"},
                        {"config", Json::array({{{"index", 0}, {"color", "FFF8696B"}, {"value", valueObject("min")}},
                                                {{"index", 1}, {"color", "FFFFEB84"}, {"value", middle}},
                                                {{"index", 2}, {"color", "FF63BE7B"}, {"value", valueObject("max")}}})}};
                break;
            }
            default:
                ranges.push_back(cellRange(first, last, 9, 9));
                rule = {{"type", "dataBar"},
                        {"isShowValue", true},
                        {"config", {{"min", valueObject("min")}, {"max", valueObject("max")}, {"isGradient", true},
                                    {"positiveColor", "FF638EC6"}, {"nativeColor", "FFFF0000"}}}};
                break;
        }
        // The sheet id in cfId keeps ids distinct across the workbook, where k alone would repeat.
        // Priorities start at 1 on each sheet.
        list.push_back({{"ranges", ranges},
                        {"cfId", std::string("cf-") + sheet.id + "-" + std::to_string(k)},
                        {"stopIfTrue", false},
                        {"priority", k + 1},
                        {"rule", rule}});
    }
    return list;
}

Json dataValidations() {
    // A null formula2 leaves the key out, for the kinds that take a single formula. The others use
    // the two formulas as lower and upper bound.
    const auto entry = [](const char* type, int column, const std::string& formula1, const char* formula2) {
        Json record = {{"type", type}, {"allowBlank", true}, {"showErrorMessage", true},
                       {"sqref", columnBody(column)}, {"formula1", formula1}};
        if (formula2) record["formula2"] = formula2;
        return record;
    };
    // The quotes inside the list formula are part of it and mark a literal list, not a range.
    // ISNUMBER(C2) names the first cell of its range and is relative, so it moves down with the
    // cell being checked.
    return Json::array({entry("list", 1, "\"North,South,East,West,Central,Coastal,Highlands,Islands\"", nullptr),
                        entry("whole", 3, "1", "999"), entry("decimal", 6, "0", "1"),
                        entry("textLength", 0, "1", "20"), entry("custom", 2, "ISNUMBER(C2)", nullptr)});
}

// Covers the header and all data rows. Column B keeps three listed values, and column D keeps
// numbers over 100 and under 900, since "and" requires both conditions.
Json autoFilter() {
    return {{"ref", cellRange(0, kFeatureRows - 1, 0, kFeatureColumns - 1)},
            {"filterColumns",
             Json::array({{{"colId", 1}, {"filters", {{"filters", Json::array({"North", "South", "East"})}}}},
                          {{"colId", 3},
                           {"customFilters",
                            {{"and", true},
                             {"customFilters", Json::array({{{"val", 100}, {"operator", "greaterThan"}},
                                                            {{"val", 900}, {"operator", "lessThan"}}})}}}}})}};
}

// The ten columns split into `count` adjacent tables, each with its header row.
Json tables(const SheetPlan& sheet) {
    static constexpr std::array<const char*, 3> kStyles = {"TableStyleMedium2", "TableStyleLight9",
                                                           "TableStyleMedium9"};
    Json list = Json::array();
    for (int t = 0; t < sheet.tables; ++t) {
        // The end of one table is computed as the start of the next less one, so there is no gap
        // or overlap even when the division leaves a remainder. Ten columns in three tables give
        // 0-2, 3-5 and 6-9.
        const int first = t * kFeatureColumns / sheet.tables;
        const int last = (t + 1) * kFeatureColumns / sheet.tables - 1;
        Json columns = Json::array();
        // Ids restart at 1 in each table, while the names come from the header cells the table
        // covers.
        for (int c = first; c <= last; ++c) columns.push_back({{"id", c - first + 1}, {"name", headerOf(c)}});
        // The sheet name is part of it because table names must be unique in the whole workbook:
        // CustomersTable1 and ArchiveTable1.
        const std::string name = std::string(sheet.name) + "Table" + std::to_string(t + 1);
        list.push_back({{"displayName", name},
                        {"name", name},
                        {"ref", a1Ref(0, first) + ":" + a1Ref(kFeatureRows - 1, last)},
                        {"headerRowCount", 1},
                        {"totalsRowCount", 0},
                        {"columns", columns},
                        {"styleName", kStyles[static_cast<std::size_t>(t) % kStyles.size()]}});
    }
    return list;
}

Json anchorPoint(int column, int columnOffset, int row, int rowOffset) {
    return {{"column", column}, {"columnOffset", columnOffset}, {"row", row}, {"rowOffset", rowOffset}};
}

// Fills what pictures and charts share, starting as a picture with an empty source. The caller
// then sets the source, or changes the type and adds the chart. It also supplies the lower right
// anchor, which has to be worked out from column widths and row heights. The position lies in the
// anchors; left and top in transform stay 0.
Json drawing(const std::string& id, const SheetPlan& sheet, int column, int row, int width, int height,
             const Json& to) {
    const Json from = anchorPoint(column, 0, row, 0);
    return {{"drawingId", id},
            {"drawingType", 0},
            {"imageSourceType", "BASE64"},
            {"source", ""},
            {"unitId", kWorkbookId},
            {"subUnitId", sheet.id},
            {"column", column},
            {"columnOffset", 0},
            {"row", row},
            {"rowOffset", 0},
            {"width", width},
            {"height", height},
            {"sheetTransform",
             {{"from", from}, {"to", to}, {"flipY", false}, {"flipX", false}, {"angle", 0}, {"skewX", 0}, {"skewY", 0}}},
            {"transform",
             {{"left", 0}, {"top", 0}, {"width", width}, {"height", height}, {"flipY", false}, {"flipX", false},
              {"angle", 0}, {"skewX", 0}, {"skewY", 0}}}};
}

// Ten pictures down column O, every one a different PNG, then the sheet's chart.
Json drawings(const SheetPlan& sheet, int sheetIndex) {
    Json list = Json::array();
    for (int i = 0; i < kPicturesPerSheet; ++i) {
        // A picture is four rows high, so a step of six leaves two rows free between neighbours.
        // The tenth starts at row 56.
        const int row = 2 + i * 6;
        const std::vector<std::uint8_t> png =
            makePng(kPictureSize, static_cast<std::uint32_t>(sheetIndex * kPicturesPerSheet + i));
        std::string source = "data:image/png;base64,";
        appendBase64(source, png);
        // 96 pixels: one default column (88) and 8 more; four default rows (24 each).
        Json record = drawing(std::string("pic-") + sheet.id + "-" + std::to_string(i + 1), sheet, kPictureColumn, row,
                              kPictureShown, kPictureShown, anchorPoint(kPictureColumn + 1, 8, row + 4, 0));
        record["source"] = source;
        list.push_back(std::move(record));
    }
    // The chart starts at row 2 like the first picture, but four columns further right.
    Json chart = drawing(std::string("chart-") + sheet.id, sheet, kChartColumn, 2, 400, 260,
                         anchorPoint(kChartColumn + 4, 0, 2 + 13, 0));
    chart["drawingType"] = 1;
    // Takes the header row and the 20 rows below it from columns C to E of the chart's own sheet.
    chart["chart"] = {{"chartType", sheet.chartType},
                      {"title", std::string(sheet.name) + " by quantity"},
                      {"range", cellRange(0, 20, 2, 4)},
                      {"sheetName", sheet.name}};
    list.push_back(std::move(chart));
    return list;
}

// Sheets take turns by i % 3 and columns by i % 10, and the index range decides the kind of name:
// ten plain ranges, five local to a sheet, three sums, one hidden and one constant.
Json definedNames() {
    Json list = Json::array();
    for (int i = 0; i < kDefinedNames; ++i) {
        const SheetPlan& sheet = kSheets[static_cast<std::size_t>(i) % kSheets.size()];
        const int column = i % kFeatureColumns;
        // colIndexToLetters counts from 1, unlike a1Ref, hence column + 1. With 20,000 rows, index
        // 3 gives Orders!$D$2:$D$20000. The last two names do not use this text.
        const std::string absolute = std::string(sheet.name) + "!$" + colIndexToLetters(column + 1) + "$2:$" +
                                     colIndexToLetters(column + 1) + "$" + std::to_string(kFeatureRows);
        Json record;
        if (i < 10) {
            record = {{"name", std::string(sheet.name) + "_" + headerOf(column)}, {"formulaOrRefString", absolute}};
        } else if (i < 15) {
            // localSheetId counts from 1 and uses the same remainder as the sheet choice, so the
            // name belongs to the sheet its range refers to: index 10 gives Customers and 2.
            record = {{"name", "Local_" + headerOf(column)},
                      {"formulaOrRefString", absolute},
                      {"localSheetId", i % kFeatureSheets + 1}};
        } else if (i < 18) {
            // Indexes 15 to 17 fall on the three sheets in turn, so these names differ although
            // they contain no column.
            record = {{"name", "Total_" + std::string(sheet.name)}, {"formulaOrRefString", "SUM(" + absolute + ")"}};
        } else if (i == 18) {
            record = {{"name", "Hidden_Anchor"}, {"formulaOrRefString", "Archive!$A$1"}, {"hidden", true}};
        } else {
            record = {{"name", "Rate_Limit"}, {"formulaOrRefString", "0.75"}, {"comment", "Upper bound for the rate"}};
        }
        list.push_back(std::move(record));
    }
    return list;
}

// The sheet's record without cellData, which the caller streams after it.
Json sheetHead(const SheetPlan& sheet, int sheetIndex, FeatureCounts& counts) {
    Json head = {{"id", sheet.id}, {"name", sheet.name}, {"rowCount", kFeatureRows},
                 {"columnCount", kLastColumnUsed + 1}};
    // The header row is frozen on each sheet. A startColumn of -1 goes with an xSplit of 0, where
    // no column is frozen.
    head["freeze"] = {{"xSplit", sheet.frozenFirstColumn ? 1 : 0},
                      {"ySplit", 1},
                      {"startRow", 1},
                      {"startColumn", sheet.frozenFirstColumn ? 1 : -1}};
    ++counts.frozenSheets;
    Json merges = Json::array();
    // Blocks of two rows by two columns, stacked without overlap: the first covers rows 1 and 2,
    // the 200th rows 399 and 400. They lie to the right of the data, so merging hides no generated
    // values.
    for (int i = 0; i < sheet.merges; ++i) merges.push_back(cellRange(1 + 2 * i, 2 + 2 * i, kMergeColumn, kMergeColumn + 1));
    head["mergeData"] = merges;
    counts.merges += sheet.merges;
    Json columns = Json::object();
    // Keyed by the column number as text; column A is wider than the rest.
    for (int c = 0; c < kFeatureColumns; ++c) columns[std::to_string(c)] = {{"w", c == 0 ? 120 : 90}};
    head["columnData"] = columns;

    // The last sheet wraps round to the first, so internal links always cross to another sheet.
    const SheetPlan& other = kSheets[static_cast<std::size_t>(sheetIndex + 1) % kSheets.size()];
    head["hyperlinks"] = hyperlinks(sheet, other);
    counts.hyperlinks += sheet.hyperlinks;
    head["comments"] = comments(sheet);
    counts.comments += sheet.comments;
    head["conditionalFormatting"] = conditionalFormats(sheet);
    counts.conditionalFormats += sheet.conditionalFormats;
    head["dataValidations"] = dataValidations();
    // Counted from the list itself, because the plan has no number for validations.
    counts.dataValidations += static_cast<int>(head["dataValidations"].size());
    // Filter, tables and protection are written only where the plan asks for them; elsewhere the
    // key is absent, not empty.
    if (sheet.autoFilter) {
        head["autoFilter"] = autoFilter();
        ++counts.autoFilters;
    }
    if (sheet.tables > 0) {
        head["tables"] = tables(sheet);
        counts.tables += sheet.tables;
    }
    if (sheet.protectedSheet) {
        head["protection"] = {{"locked", true}, {"rawAttrs", R"( sheet="1" objects="1" scenarios="1" autoFilter="0")"}};
        ++counts.protectedSheets;
    }
    return head;
}

// Appends a JSON object's text without its closing brace, so more members can follow.
void appendOpenObject(std::string& out, const Json& object) {
    std::string text = object.dump();
    text.pop_back();
    out += text;
}

}  // namespace

std::string buildFeatureSnapshotJson(FeatureCounts& counts) {
    // sheetHead and the loop below add to the counts, so a caller's old figures would otherwise be
    // carried along.
    counts = FeatureCounts{};
    std::string out;
    // Reserves 80 MiB up front, so the text does not have to be copied again and again while it
    // grows.
    out.reserve(std::size_t{80} << 20);
    out += R"({"id":")";
    out += kWorkbookId;
    out += R"(","name":"features","appVersion":"1.0.0","sheetOrder":[)";
    for (std::size_t i = 0; i < kSheets.size(); ++i) {
        if (i > 0) out += ',';
        out += '"';
        out += kSheets[i].id;
        out += '"';
    }
    // The comma here and the one before "sheets" frame what appendBenchStylesJson writes, so it
    // has to add whole members without a comma at either end.
    out += "],";
    appendBenchStylesJson(out);
    out += R"(,"sheets":{)";
    // Gathered during the sheet loop but written at the end, as drawings live outside the sheets
    // in this format.
    Json sheetDrawings = Json::object();
    BenchCell cell;
    for (std::size_t s = 0; s < kSheets.size(); ++s) {
        const SheetPlan& sheet = kSheets[s];
        if (s > 0) out += ',';
        out += '"';
        out += sheet.id;
        out += R"(":)";
        // The record stays open for cellData. Cells go straight into the text, so they never exist
        // as a Json tree.
        appendOpenObject(out, sheetHead(sheet, static_cast<int>(s), counts));
        out += R"(,"cellData":{)";
        for (int row = 0; row < kFeatureRows; ++row) {
            if (row > 0) out += ',';
            out += '"';
            out += std::to_string(row);
            out += R"(":{)";
            for (int column = 0; column < kFeatureColumns; ++column) {
                // The one cell is refilled for each position and written at once, before the next
                // call overwrites it.
                benchCell(row, column, cell);
                if (column > 0) out += ',';
                appendBenchCellJson(out, column, cell);
            }
            out += '}';
        }
        // Closes cellData and then the sheet's record that appendOpenObject left open.
        out += "}}";
        // Uses the same id as the sheet's key above, which is how a drawing list finds its sheet.
        sheetDrawings[sheet.id] = drawings(sheet, static_cast<int>(s));
        counts.pictures += kPicturesPerSheet;
        counts.charts += 1;
    }
    out += R"(},"definedNames":)";
    const Json names = definedNames();
    counts.definedNames = static_cast<int>(names.size());
    out += names.dump();
    out += R"(,"tovalsDrawings":)";
    // The nested braces make an object with one member, the workbook's id, whose value maps sheet
    // ids to drawings.
    out += Json{{kWorkbookId, sheetDrawings}}.dump();
    out += '}';
    return out;
}

std::string describeFeatures(const FeatureCounts& counts) {
    // The labels bring their own separators, so the last has none. Moving it or adding one after
    // it means adjusting the commas.
    const auto item = [](int count, const char* what) { return std::to_string(count) + " " + what; };
    return item(counts.hyperlinks, "hyperlinks, ") + item(counts.comments, "comments, ") +
           item(counts.conditionalFormats, "conditional formats, ") + item(counts.dataValidations, "validations, ") +
           item(counts.autoFilters, "auto-filter, ") + item(counts.definedNames, "defined names, ") +
           item(counts.tables, "tables, ") + item(counts.protectedSheets, "protected sheet, ") +
           item(counts.merges, "merged blocks, ") + item(counts.frozenSheets, "sheets with frozen panes, ") +
           item(counts.pictures, "pictures, ") + item(counts.charts, "chart shells");
}

}  // namespace tovals::bench
