#include "xlsx/write/charts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "text/base64.h"
#include "xlsx/read/charts.h"
#include "xlsx/write/cell_value.h"
#include "xlsx/write/write_text.h"
#include "xlsx/write/xml_escape.h"

namespace tovals::xlsxwrite {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
constexpr std::string_view kRelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Cached points per series: enough for any chart a person reads; the formula still names every cell.
constexpr long long kMaxCachedRows = 100000;
// Spreadsheet programs draw at most 255 series in one chart; a runaway range must not write thousands.
constexpr long long kMaxSeries = 255;

struct Block {
    long long startRow = 0, endRow = 0, startColumn = 0, endColumn = 0;
};

std::optional<long long> indexIn(const JsonValue* value, long long limit) {
    const std::optional<double> number = numberOf(value);
    if (!number) return std::nullopt;
    return static_cast<long long>(std::clamp(std::trunc(*number), 0.0, static_cast<double>(limit - 1)));
}

// The payload's range, ordered and clamped to the sheet; nothing when a bound is missing or not a number.
std::optional<Block> blockOf(const JsonValue* range) {
    const auto r1 = indexIn(member(range, "startRow"), kMaxRows);
    const auto r2 = indexIn(member(range, "endRow"), kMaxRows);
    const auto c1 = indexIn(member(range, "startColumn"), kMaxColumns);
    const auto c2 = indexIn(member(range, "endColumn"), kMaxColumns);
    if (!r1 || !r2 || !c1 || !c2) return std::nullopt;
    return Block{std::min(*r1, *r2), std::max(*r1, *r2), std::min(*c1, *c2), std::max(*c1, *c2)};
}

std::string_view chartTypeOf(const JsonValue* chart) {
    const std::string_view type = textOf(member(chart, "chartType")).value_or("bar");
    return type == "line" || type == "pie" ? type : "bar";
}

// ---- A chart kept from a file ---------------------------------------------------------------------

bool isContentType(std::string_view text) {
    if (text.empty() || text.find('/') == std::string_view::npos) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '+' ||
               c == '-' || c == '/';
    });
}

// The extension of a kept part's old name, letters and digits only.
std::string extensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    std::string ext;
    if (dot == std::string_view::npos) return "bin";
    for (char c : name.substr(dot + 1)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ext.push_back(c);
    }
    return ext.empty() || ext.size() > 8 ? "bin" : ext;
}

void appendRelationship(std::string& out, std::string_view id, std::string_view type, std::string_view target,
                        bool external) {
    out += "<Relationship Id=\"";
    appendXmlEscape(out, id, XmlPlace::Attribute);
    out += "\" Type=\"";
    appendXmlEscape(out, type, XmlPlace::Attribute);
    out += "\" Target=\"";
    appendXmlEscape(out, target, XmlPlace::Attribute);
    out += external ? "\" TargetMode=\"External\"/>" : "\"/>";
}

// The kept part still says what the payload says.
bool originalMatches(std::string_view xml, const JsonValue* chart, const std::optional<Block>& block) {
    const xlsxread::ChartSummary summary = xlsxread::readChartSummary(xml);
    if (!summary.knownKind || summary.chartType != chartTypeOf(chart)) return false;
    if (summary.title != textOf(member(chart, "title")).value_or("")) return false;
    if (!summary.data) return true;  // literal data: nothing in the payload to compare against
    if (!block || summary.data->sheetName != textOf(member(chart, "sheetName")).value_or("")) return false;
    const xlsxread::ChartCells& cells = summary.data->cells;
    return cells.startRow == block->startRow && cells.endRow == block->endRow &&
           cells.startColumn == block->startColumn && cells.endColumn == block->endColumn;
}

std::optional<ChartPart> keptChartPart(const JsonValue* chart, const std::optional<Block>& block, int m) {
    const JsonValue* original = member(chart, "original");
    const std::optional<std::string_view> xml = textOf(member(original, "xml"));
    if (!xml || !originalMatches(*xml, chart, block) || !xlsxread::chartPartIsSchemaValid(*xml)) return std::nullopt;
    ChartPart part;
    part.xml.assign(*xml);
    const JsonValue* related = member(original, "parts");
    if (!related || !related->IsArray() || related->Empty()) return part;
    std::string relationships;
    for (const JsonValue& entry : related->GetArray()) {
        const std::optional<std::string_view> id = textOf(member(&entry, "id"));
        const std::optional<std::string_view> type = textOf(member(&entry, "type"));
        if (!id || id->empty() || !type || type->empty()) return std::nullopt;
        if (isTruthy(member(&entry, "external"))) {
            const std::optional<std::string_view> target = textOf(member(&entry, "target"));
            if (!target) return std::nullopt;
            appendRelationship(relationships, *id, *type, *target, true);
            continue;
        }
        const std::optional<std::string_view> contentType = textOf(member(&entry, "contentType"));
        const std::optional<std::string_view> base64 = textOf(member(&entry, "base64"));
        if (!contentType || !isContentType(*contentType) || !base64) return std::nullopt;
        ChartRelatedPart file;
        file.bytes = decodeBase64(*base64);
        if (file.bytes.empty()) return std::nullopt;
        std::string name = "chart";
        appendInt(name, m);
        name.push_back('_');
        appendInt(name, static_cast<long long>(part.related.size() + 1));
        name.push_back('.');
        name += extensionOf(textOf(member(&entry, "name")).value_or(""));
        file.path = "xl/charts/" + name;
        file.contentType.assign(*contentType);
        appendRelationship(relationships, *id, *type, name, false);
        part.related.push_back(std::move(file));
    }
    part.relationshipsXml.assign(kDeclaration);
    part.relationshipsXml += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    part.relationshipsXml += relationships;
    part.relationshipsXml += "</Relationships>";
    return part;
}

// ---- A chart built from its payload -------------------------------------------------------------

struct CellValue {
    CellKind kind = CellKind::Empty;
    std::string text;
    double number = 0;
    std::string format;  // the cell's number format pattern; "" for General
};

// The number format pattern of a cell's `s`: an inline style record or an id of the workbook's styles.
std::string_view formatPatternOf(const JsonValue* s, const JsonValue* styles) {
    const JsonValue* style = s && s->IsString() ? member(styles, keyOf(*s)) : s;
    return textOf(member(member(style, "n"), "pattern")).value_or("");
}

// The values of the block's cells on `sheet`, by row and column.
std::map<std::pair<long long, long long>, CellValue> readBlock(const SheetCells* cells, const Block& block,
                                                               const JsonValue* styles) {
    std::map<std::pair<long long, long long>, CellValue> values;
    if (!cells) return values;
    JsonAllocator pool{65536};
    JsonDocument doc{&pool};
    std::string scratch;
    const long long lastRow = std::min(block.endRow, block.startRow + kMaxCachedRows - 1);
    for (const RowText& row : cells->rows) {
        if (row.row < block.startRow || row.row > lastRow) continue;
        doc.SetNull();
        pool.Clear();
        parseRowJson(doc, row.text);
        if (!doc.IsObject()) continue;
        for (auto cell = doc.MemberBegin(); cell != doc.MemberEnd(); ++cell) {
            const std::optional<long long> column = indexKey(keyOf(cell->name), kMaxColumns);
            if (!column || *column < block.startColumn || *column > block.endColumn) continue;
            const CellFields fields = cellFieldsOf(cell->value);
            const CellContent content = cellContentOf(fields, scratch);
            CellValue value;
            value.kind = content.kind;
            value.number = content.number;
            if (content.kind == CellKind::Number) value.format.assign(formatPatternOf(fields.s, styles));
            if (content.kind == CellKind::Text || content.kind == CellKind::Unconvertible) value.text.assign(content.text);
            if (content.kind == CellKind::Boolean) value.text = content.flag ? "TRUE" : "FALSE";
            values[{row.row, *column}] = std::move(value);
        }
    }
    return values;
}

// 'Name'!$A$1:$A$5; the name always quoted, its apostrophes doubled.
std::string formulaFor(std::string_view sheetName, long long row1, long long row2, long long column) {
    std::string f = "'";
    for (char c : sheetName) {
        f.push_back(c);
        if (c == '\'') f.push_back('\'');
    }
    f += "'!$";
    std::string cell;
    appendCellRef(cell, row1, column);
    const std::size_t digits = cell.find_first_of("0123456789");
    f += cell.substr(0, digits) + "$" + cell.substr(digits);
    if (row2 != row1) {
        cell.clear();
        appendCellRef(cell, row2, column);
        const std::size_t d = cell.find_first_of("0123456789");
        f += ":$" + cell.substr(0, d) + "$" + cell.substr(d);
    }
    return f;
}

void appendVal(std::string& out, std::string_view element, long long value) {
    out += "<c:";
    out += element;
    out += " val=\"";
    appendInt(out, value);
    out += "\"/>";
}

void appendText(std::string& out, std::string_view element, std::string_view text) {
    out += "<c:";
    out += element;
    out += ">";
    appendEscapeXmlTextContent(out, text);
    out += "</c:";
    out += element;
    out += ">";
}

using BlockValues = std::map<std::pair<long long, long long>, CellValue>;

// The filled cells of one column of the block, top to bottom (the values are ordered by row).
template <typename Visit>
void forEachInColumn(const BlockValues& values, const Block& block, long long column, Visit&& visit) {
    for (const auto& [at, value] : values) {
        if (at.first >= block.startRow && at.first <= block.endRow && at.second == column && value.kind != CellKind::Empty) visit(at.first, value);
    }
}

void appendPoint(std::string& out, long long index, const CellValue& value) {
    out += "<c:pt";
    appendIntAttribute(out, "idx", index);
    out += "><c:v>";
    if (value.kind == CellKind::Number) {
        appendDecimal(out, value.number);
    } else {
        appendEscapeXmlTextContent(out, value.text);
    }
    out += "</c:v></c:pt>";
}

// The number format the categories show with: the first category cell's (a column of dates has one
// format), General when there is none.
std::string categoryFormat(const BlockValues& values, const Block& block) {
    std::string format;
    bool found = false;
    forEachInColumn(values, block, block.startColumn, [&](long long, const CellValue& value) {
        if (found || value.kind != CellKind::Number) return;
        found = true;
        format = value.format;
    });
    return format.empty() ? "General" : format;
}

// Categories as numbers in their cells' format when every filled cell holds one, else as texts.
void appendCategories(std::string& out, const BlockValues& values, const Block& block, std::string_view sheetName) {
    bool numeric = true;
    forEachInColumn(values, block, block.startColumn, [&](long long, const CellValue& value) {
        if (value.kind != CellKind::Number) numeric = false;
    });
    out += "<c:cat>";
    out += numeric ? "<c:numRef>" : "<c:strRef>";
    appendText(out, "f", formulaFor(sheetName, block.startRow, block.endRow, block.startColumn));
    if (numeric) {
        out += "<c:numCache>";
        appendText(out, "formatCode", categoryFormat(values, block));
    } else {
        out += "<c:strCache>";
    }
    appendVal(out, "ptCount", block.endRow - block.startRow + 1);
    forEachInColumn(values, block, block.startColumn,
                    [&](long long row, const CellValue& value) { appendPoint(out, row - block.startRow, value); });
    out += numeric ? "</c:numCache></c:numRef></c:cat>" : "</c:strCache></c:strRef></c:cat>";
}

void appendValues(std::string& out, const BlockValues& values, const Block& block, long long column,
                  std::string_view sheetName) {
    out += "<c:val><c:numRef>";
    appendText(out, "f", formulaFor(sheetName, block.startRow, block.endRow, column));
    out += "<c:numCache><c:formatCode>General</c:formatCode>";
    appendVal(out, "ptCount", block.endRow - block.startRow + 1);
    forEachInColumn(values, block, column, [&](long long row, const CellValue& value) {
        if (value.kind == CellKind::Number) appendPoint(out, row - block.startRow, value);
    });
    out += "</c:numCache></c:numRef></c:val>";
}

bool isBlankText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// The window's rule: the first row names the series when every one of its series cells holds text, the
// category cell beside them is no number, and some cell below holds a number.
bool hasHeaderRow(const BlockValues& values, const Block& block, long long firstSeriesColumn) {
    if (block.endRow == block.startRow) return false;
    const auto at = [&](long long row, long long column) -> const CellValue* {
        const auto found = values.find({row, column});
        return found == values.end() ? nullptr : &found->second;
    };
    if (firstSeriesColumn > block.startColumn) {
        const CellValue* category = at(block.startRow, block.startColumn);
        if (category && category->kind == CellKind::Number) return false;
    }
    for (long long column = firstSeriesColumn; column <= block.endColumn; ++column) {
        const CellValue* cell = at(block.startRow, column);
        if (!cell || cell->kind != CellKind::Text || isBlankText(cell->text)) return false;
    }
    for (const auto& [position, value] : values) {
        if (position.first > block.startRow && position.second >= firstSeriesColumn && value.kind == CellKind::Number) return true;
    }
    return false;
}

void appendSeriesName(std::string& out, const CellValue& name, long long row, long long column, std::string_view sheetName) {
    out += "<c:tx><c:strRef>";
    appendText(out, "f", formulaFor(sheetName, row, row, column));
    out += "<c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>";
    appendEscapeXmlTextContent(out, name.text);
    out += "</c:v></c:pt></c:strCache></c:strRef></c:tx>";
}

// As the window draws it: one series per column after the first (the categories), a one-column block
// being one series; a header row names the series and is no category.
void appendSeries(std::string& out, std::string_view chartType, const BlockValues& values, const std::optional<Block>& block,
                  std::string_view sheetName) {
    if (!block) return;
    const bool categories = block->endColumn > block->startColumn;
    long long index = 0;
    const long long firstColumn = categories ? block->startColumn + 1 : block->startColumn;
    const long long lastColumn = std::min(block->endColumn, firstColumn + kMaxSeries - 1);
    const bool header = hasHeaderRow(values, *block, firstColumn);
    Block data = *block;
    if (header) data.startRow += 1;
    for (long long column = firstColumn; column <= lastColumn; ++column) {
        out += "<c:ser>";
        appendVal(out, "idx", index);
        appendVal(out, "order", index);
        if (header) appendSeriesName(out, values.at({block->startRow, column}), block->startRow, column, sheetName);
        if (chartType == "bar") out += "<c:invertIfNegative val=\"0\"/>";
        if (chartType == "line") out += "<c:marker><c:symbol val=\"none\"/></c:marker>";
        if (categories) appendCategories(out, values, data, sheetName);
        appendValues(out, values, data, column, sheetName);
        if (chartType == "line") out += "<c:smooth val=\"0\"/>";
        out += "</c:ser>";
        ++index;
    }
}

constexpr std::string_view kAxesRest =
    "<c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"500020\"/><c:crosses val=\"autoZero\"/>"
    "<c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/><c:lblOffset val=\"100\"/><c:noMultiLvlLbl val=\"0\"/></c:catAx>"
    "<c:valAx><c:axId val=\"500020\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/>"
    "<c:axPos val=\"l\"/><c:majorGridlines/><c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>"
    "<c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>"
    "<c:crossAx val=\"500010\"/><c:crosses val=\"autoZero\"/><c:crossBetween val=\"between\"/></c:valAx>";

// The category axis labels in the categories' own format.
void appendAxes(std::string& out, std::string_view categoryFormat) {
    out += "<c:catAx><c:axId val=\"500010\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/>"
           "<c:axPos val=\"b\"/><c:numFmt formatCode=\"";
    appendEscapeXmlAttribute(out, categoryFormat);
    out += "\" sourceLinked=\"1\"/>";
    out += kAxesRest;
}

constexpr std::string_view kAxisIds = "<c:axId val=\"500010\"/><c:axId val=\"500020\"/>";

// The sheet whose cells the chart shows: the named one, else the chart's own; nullptr when the named
// sheet is gone (the window then draws an empty chart, and so does the file).
const PlannedSheet* dataSheet(const JsonValue* chart, const PlannedSheet& owner, const std::vector<PlannedSheet>& sheets) {
    const std::string_view name = textOf(member(chart, "sheetName")).value_or("");
    if (name.empty()) return &owner;
    for (const PlannedSheet& sheet : sheets) {
        if (sheet.sheet && sheet.name == name) return &sheet;
    }
    return nullptr;
}

ChartPart builtChartPart(const JsonValue* chart, const std::optional<Block>& block, const PlannedSheet& owner,
                         const ChartCellSource& source) {
    const std::string_view chartType = chartTypeOf(chart);
    const std::string_view title = textOf(member(chart, "title")).value_or("");
    const PlannedSheet* sheet = dataSheet(chart, owner, source.sheets);
    ChartPart part;
    std::string& out = part.xml;
    out.assign(kDeclaration);
    out += "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"";
    out += kRelationshipsNs;
    out += "\"><c:roundedCorners val=\"0\"/><c:chart>";
    if (!title.empty()) {
        out += "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>";
        appendEscapeXmlTextContent(out, title);
        out += "</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
    }
    // Without a title of its own, a one-series chart would otherwise be titled with the series' name.
    out += title.empty() ? "<c:autoTitleDeleted val=\"1\"/>" : "<c:autoTitleDeleted val=\"0\"/>";
    out += "<c:plotArea><c:layout/>";
    std::string series;
    std::string format = "General";
    if (sheet && block) {
        const BlockValues values = readBlock(source.dom.cellsOf(sheet->sheet), *block, member(&source.dom.doc, "styles"));
        appendSeries(series, chartType, values, block, sheet->name);
        if (block->endColumn > block->startColumn) format = categoryFormat(values, *block);
    }
    if (chartType == "pie") {
        out += "<c:pieChart><c:varyColors val=\"1\"/>" + series + "<c:firstSliceAng val=\"0\"/></c:pieChart>";
    } else if (chartType == "line") {
        out += "<c:lineChart><c:grouping val=\"standard\"/><c:varyColors val=\"0\"/>" + series + "<c:marker val=\"1\"/>";
        out += kAxisIds;
        out += "</c:lineChart>";
        appendAxes(out, format);
    } else {
        out += "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:varyColors val=\"0\"/>" + series +
               "<c:gapWidth val=\"150\"/>";
        out += kAxisIds;
        out += "</c:barChart>";
        appendAxes(out, format);
    }
    out += "</c:plotArea><c:legend><c:legendPos val=\"r\"/><c:overlay val=\"0\"/></c:legend><c:plotVisOnly val=\"1\"/>"
           "<c:dispBlanksAs val=\"gap\"/></c:chart></c:chartSpace>";
    return part;
}

}  // namespace

ChartPart buildChartPart(const JsonValue& record, int m, const PlannedSheet& owner, const ChartCellSource& cells) {
    const JsonValue* chart = member(&record, "chart");
    const std::optional<Block> block = blockOf(member(chart, "range"));
    if (std::optional<ChartPart> kept = keptChartPart(chart, block, m)) return std::move(*kept);
    return builtChartPart(chart, block, owner, cells);
}

}  // namespace tovals::xlsxwrite
