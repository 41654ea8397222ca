// Charts through a round trip: what the reader takes from a chart part (kind, title, data block), which
// parts may be written back as they came, the charts the writer builds from a payload, and bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <unistd.h>
#endif

#include "xlsx/read/charts.h"
#include "xlsx_read_features_support.h"
#include "xlsx_write_test_support.h"

namespace tovals {
namespace {

using xlsxread::ChartCells;
using xlsxread::chartPartIsSchemaValid;
using xlsxread::parseChartFormula;
using xlsxread::readChartSummary;

constexpr const char* kChartNs =
    R"( xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

std::string chartSpace(const std::string& chartChildren, const std::string& before = "", const std::string& after = "") {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><c:chartSpace") + kChartNs + ">" + before +
           "<c:chart>" + chartChildren + "</c:chart>" + after + "</c:chartSpace>";
}

std::string richTitle(const std::string& paragraphs) {
    return "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/>" + paragraphs + "</c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
}

std::string series(int index, const std::string& cat, const std::string& val, const std::string& own = "") {
    std::string s = "<c:ser><c:idx val=\"" + std::to_string(index) + "\"/><c:order val=\"" + std::to_string(index) + "\"/>" + own;
    if (!cat.empty()) s += "<c:cat><c:strRef><c:f>" + cat + "</c:f></c:strRef></c:cat>";
    if (!val.empty()) s += "<c:val><c:numRef><c:f>" + val + "</c:f></c:numRef></c:val>";
    return s + "</c:ser>";
}

constexpr const char* kAxes =
    "<c:catAx><c:axId val=\"1\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
    "<c:valAx><c:axId val=\"2\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";

std::string barChart(const std::string& title, const std::string& seriesXml) {
    return chartSpace(title + "<c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + seriesXml +
                      "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>" + kAxes + "</c:plotArea><c:plotVisOnly val=\"1\"/>");
}

std::string cellsText(const std::optional<xlsxread::ChartReference>& ref) {
    if (!ref) return "none";
    const ChartCells& c = ref->cells;
    return ref->sheetName + "|" + std::to_string(c.startRow) + ":" + std::to_string(c.endRow) + "," +
           std::to_string(c.startColumn) + ":" + std::to_string(c.endColumn);
}

TEST(ChartFormulas, SheetNamesAndBlocks) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Sheet1!$A$2:$A$5", "Sheet1|1:4,0:0"},
        {"'Q1 ''25'!B3:C2", "Q1 '25|1:2,1:2"},               // quoted name, corners in any order
        {"('S'!$A$1:$A$2,'S'!$A$4)", "S|0:3,0:0"},          // a union is one block
        {"'a,b'!A1,'a,b'!$C$3", "a,b|0:2,0:2"},             // a comma inside the quotes is the name's
        {"Sheet1!A1,Other!B9", "Sheet1|0:0,0:0"},            // only the first sheet's pieces count
        {" Data!XFD1048576 ", "Data|1048575:1048575,16383:16383"},
        {"Total", "none"},                                   // a defined name
        {"[1]Sheet1!A1", "none"},                            // another workbook
        {"Sheet1!A:A", "none"},                              // whole columns
        {"Sheet1!XFE1", "none"},                             // outside the sheet
        {"Sheet1!A1048577", "none"},
        {"'open!A1", "none"},
        {"Sheet1!A1,", "none"},
        {"", "none"},
    };
    for (const auto& [formula, expected] : cases) EXPECT_EQ(cellsText(parseChartFormula(formula)), expected) << formula;
}

TEST(ChartSummaries, KindTitleAndData) {
    const std::string twoSeries = series(0, "'My Data'!$A$2:$A$4", "'My Data'!$B$2:$B$4") +
                                  series(1, "'My Data'!$A$2:$A$4", "'My Data'!$C$2:$C$4");
    const auto plot = [](const std::string& element, const std::string& inner) {
        return chartSpace("<c:plotArea><c:layout/><c:" + element + ">" + inner + "</c:" + element + "></c:plotArea>");
    };
    struct Case {
        const char* name;
        std::string xml;
        std::string kind, title, data;
        bool known;
    };
    const std::vector<Case> cases = {
        {"column chart, rich title in runs and paragraphs",
         barChart(richTitle("<a:p><a:r><a:t>Sales </a:t></a:r><a:r><a:t>&amp; costs</a:t></a:r></a:p><a:p><a:r><a:t>2024</a:t></a:r></a:p>"), twoSeries),
         "bar", "Sales & costs 2024", "My Data|1:3,0:2", true},
        {"bar 3D", plot("bar3DChart", "<c:barDir val=\"bar\"/>" + twoSeries), "bar", "", "My Data|1:3,0:2", true},
        {"line", plot("lineChart", "<c:grouping val=\"standard\"/>" + series(0, "", "S!$B$1:$B$6")), "line", "", "S|0:5,1:1", true},
        {"area is drawn as line", plot("areaChart", series(0, "S!A1:A3", "S!B1:B3")), "line", "", "S|0:2,0:1", true},
        {"scatter takes x and y values",
         plot("scatterChart", "<c:scatterStyle val=\"lineMarker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
                              "<c:xVal><c:numRef><c:f>S!$A$1:$A$3</c:f></c:numRef></c:xVal><c:yVal><c:numRef><c:f>S!$D$1:$D$3</c:f></c:numRef></c:yVal></c:ser>"),
         "line", "", "S|0:2,0:3", true},
        {"pie", plot("pieChart", series(0, "S!A2:A5", "S!B2:B5")), "pie", "", "S|1:4,0:1", true},
        {"doughnut is drawn as pie", plot("doughnutChart", series(0, "S!A2:A5", "S!B2:B5")), "pie", "", "S|1:4,0:1", true},
        {"later series' categories do not widen the block",
         plot("barChart", series(0, "S!A2:A3", "S!B2:B3") + series(1, "S!F20:F30", "S!C2:C3")), "bar", "", "S|1:2,0:2", true},
        {"title linked to a cell", barChart("<c:title><c:tx><c:strRef><c:f>S!$A$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Linked</c:v></c:pt></c:strCache></c:strRef></c:tx></c:title>", ""),
         "bar", "Linked", "none", true},
        {"an axis title is not the chart's",
         chartSpace("<c:plotArea><c:layout/><c:lineChart><c:grouping val=\"standard\"/></c:lineChart><c:valAx><c:axId val=\"2\"/>" +
                    richTitle("<a:p><a:r><a:t>Axis</a:t></a:r></a:p>") + "</c:valAx></c:plotArea>"),
         "line", "", "none", true},
        {"literal data", plot("barChart", "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:val><c:numLit><c:pt idx=\"0\"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser>"),
         "bar", "", "none", true},
        {"unknown kind", plot("fancyChart", series(0, "S!A1:A2", "S!B1:B2")), "bar", "", "none", false},
        {"no plot area", chartSpace(richTitle("<a:p><a:r><a:t>T</a:t></a:r></a:p>")), "bar", "T", "none", false},
        {"truncated part", barChart("", twoSeries).substr(0, 420), "bar", "", "none", false},
        {"not XML", "\x01\x02 garbage <<<", "bar", "", "none", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const xlsxread::ChartSummary summary = readChartSummary(c.xml);
        EXPECT_EQ(summary.chartType, c.kind);
        EXPECT_EQ(summary.title, c.title);
        EXPECT_EQ(cellsText(summary.data), c.data);
        if (std::string(c.name) != "truncated part") EXPECT_EQ(summary.knownKind, c.known);
    }
}

TEST(ChartSummaries, SchemaCheckOfPartsKeptVerbatim) {
    const std::string valid = barChart(richTitle("<a:p><a:r><a:t>T</a:t></a:r></a:p>"), series(0, "S!A2:A4", "S!B2:B4"));
    const struct {
        const char* name;
        std::string xml;
        bool valid;
    } cases[] = {
        {"a plain bar chart", valid, true},
        {"with language, print settings and extensions",
         chartSpace("<c:plotArea><c:layout/><c:pieChart><c:varyColors val=\"1\"/>" + series(0, "S!A2:A4", "S!B2:B4") +
                        "<c:firstSliceAng val=\"0\"/></c:pieChart></c:plotArea><c:legend><c:legendPos val=\"r\"/></c:legend>",
                    "<c:lang val=\"en-US\"/>", "<c:printSettings/><c:extLst><c:ext uri=\"x\"><y/></c:ext></c:extLst>"),
         true},
        {"markup compatibility block",
         chartSpace("<c:plotArea><c:layout/><c:pieChart/></c:plotArea>", "<mc:AlternateContent xmlns:mc=\"urn:mc\"/>"), false},
        {"a foreign attribute on the root", "<c:chartSpace" + std::string(kChartNs) + " mc:Ignorable=\"c14\"><c:chart><c:plotArea><c:pieChart/></c:plotArea></c:chart></c:chartSpace>", false},
        {"axis without its scaling",
         chartSpace("<c:plotArea><c:barChart><c:barDir val=\"col\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                    "<c:catAx><c:axId val=\"1\"/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx></c:plotArea>"),
         false},
        {"series after the axis ids", chartSpace("<c:plotArea><c:barChart><c:barDir val=\"col\"/><c:axId val=\"1\"/><c:axId val=\"2\"/>" +
                                                 series(0, "", "S!B1:B2") + "</c:barChart>" + kAxes + "</c:plotArea>"),
         false},
        {"series without order", chartSpace("<c:plotArea><c:pieChart><c:ser><c:idx val=\"0\"/></c:ser></c:pieChart></c:plotArea>"), false},
        {"reference without formula", chartSpace("<c:plotArea><c:pieChart><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:val><c:numRef/></c:val></c:ser></c:pieChart></c:plotArea>"), false},
        {"a kind the check does not know", chartSpace("<c:plotArea><c:radarChart/></c:plotArea>"), false},
        {"no chart", "<c:chartSpace" + std::string(kChartNs) + "/>", false},
        {"truncated", valid.substr(0, valid.size() - 30), false},
        {"another root", "<worksheet/>", false},
    };
    for (const auto& c : cases) EXPECT_EQ(chartPartIsSchemaValid(c.xml), c.valid) << c.name;
}

// ---- Through the writer -------------------------------------------------------------------------

std::string chartRecordWith(const std::string& id, const std::string& chartFields) {
    return R"({"drawingId":")" + id + R"(","drawingType":1,"source":"","column":4,"columnOffset":0,"row":1,"rowOffset":0,)"
           R"("width":400,"height":260,"sheetTransform":{"from":{"column":4,"columnOffset":0,"row":1,"rowOffset":0},)"
           R"("to":{"column":8,"columnOffset":0,"row":14,"rowOffset":0}},"chart":{)" + chartFields + "}}";
}

std::string payload(const std::string& kind, const std::string& title, const std::string& sheetName, int endRow = 3, int endColumn = 2) {
    return R"("chartType":")" + kind + R"(","title":")" + title + R"(","range":{"startRow":1,"endRow":)" + std::to_string(endRow) +
           R"(,"startColumn":0,"endColumn":)" + std::to_string(endColumn) + R"(},"sheetName":")" + sheetName + "\"";
}

// Sheet "Q1 '25" holds a block: categories in A, two series in B and C (one text cell among the numbers).
std::string dataWorkbook(const std::string& drawings) {
    return R"({"sheetOrder":["d","c"],"tovalsDrawings":{"w":{"c":[)" + drawings + R"(]}},"sheets":{)"
           R"("d":{"id":"d","name":"Q1 '25","cellData":{"0":{"0":{"v":"Item"},"1":{"v":"North"}},)"
           R"("1":{"0":{"v":"Apples"},"1":{"v":10},"2":{"v":1.5}},"2":{"0":{"v":"Pears & plums"},"1":{"v":20},"2":{"v":"n/a"}},)"
           R"("3":{"0":{"v":"Figs"},"1":{"v":30},"2":{"v":3}}}},)"
           R"("c":{"id":"c","name":"Charts","cellData":{"1":{"0":{"v":7},"1":{"v":8}},"2":{"0":{"v":9},"1":{"v":10}}}}}})";
}

std::string readBack(const testing::Package& package, const char* part) { return testing::partText(package, part); }

#ifndef __EMSCRIPTEN__
bool checkerAvailable() {
    return std::ifstream(TOVALS_SHARED_DIR "/tools/ooxml_check.py").good() &&
           std::system("command -v python3 >/dev/null 2>&1 && command -v xmllint >/dev/null 2>&1") == 0;
}

// The offline package and schema checker's verdict; true when it is not installed.
bool passesChecker(const testing::Package& package, const std::string& name) {
    if (!checkerAvailable()) return true;
    const std::string path = ::testing::TempDir() + "tovals_charts_" + std::to_string(getpid()) + "_" + name + ".xlsx";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
    }
    const int status = std::system(("python3 " TOVALS_SHARED_DIR "/tools/ooxml_check.py --quiet '" + path + "'").c_str());
    std::remove(path.c_str());
    return status == 0;
}
#else
bool passesChecker(const testing::Package&, const std::string&) { return true; }
#endif

TEST(ChartWriter, BuildsEachKindOverItsCellsWithCachedValues) {
    const std::string drawings = chartRecordWith("bar", payload("bar", "Fruit <sales>", "Q1 '25")) + "," +
                                 chartRecordWith("line", payload("line", "", "Q1 '25")) + "," +
                                 chartRecordWith("pie", payload("pie", "Share", "Q1 '25", 3, 1));
    const testing::Package package = testing::buildPackage(dataWorkbook(drawings));
    const std::string bar = readBack(package, "xl/charts/chart1.xml");
    const std::string line = readBack(package, "xl/charts/chart2.xml");
    const std::string pie = readBack(package, "xl/charts/chart3.xml");

    EXPECT_TRUE(testing::contains(bar, "<c:barChart><c:barDir val=\"col\"/>"));
    EXPECT_TRUE(testing::contains(line, "<c:lineChart>"));
    EXPECT_TRUE(testing::contains(pie, "<c:pieChart>"));
    for (const std::string* part : {&bar, &line}) {
        EXPECT_TRUE(testing::contains(*part, "<c:catAx>") && testing::contains(*part, "<c:valAx>"));
        EXPECT_TRUE(testing::contains(*part, "<c:legend>"));
    }
    EXPECT_FALSE(testing::contains(pie, "<c:catAx>"));
    EXPECT_TRUE(testing::contains(bar, "<a:t>Fruit &lt;sales&gt;</a:t>"));
    EXPECT_FALSE(testing::contains(line, "<c:title>")) << "no title when it is empty";

    // Categories from column A as texts, one series per further column, numbers cached, the text cell left out.
    EXPECT_TRUE(testing::contains(bar, "<c:f>'Q1 ''25'!$A$2:$A$4</c:f><c:strCache><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>Apples</c:v></c:pt>"
                                       "<c:pt idx=\"1\"><c:v>Pears &amp; plums</c:v></c:pt>"));
    EXPECT_TRUE(testing::contains(bar, "<c:f>'Q1 ''25'!$B$2:$B$4</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/>"
                                       "<c:pt idx=\"0\"><c:v>10</c:v></c:pt><c:pt idx=\"1\"><c:v>20</c:v></c:pt><c:pt idx=\"2\"><c:v>30</c:v></c:pt>"));
    EXPECT_TRUE(testing::contains(bar, "<c:f>'Q1 ''25'!$C$2:$C$4</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/>"
                                       "<c:pt idx=\"0\"><c:v>1.5</c:v></c:pt><c:pt idx=\"2\"><c:v>3</c:v></c:pt></c:numCache>"));
    EXPECT_EQ(std::count(pie.begin(), pie.end(), '$') / 4, 2) << "a two-column block is one series: " << pie;

    // What we write reads back as the payload it came from.
    const struct {
        const std::string* xml;
        const char *kind, *title, *data;
    } back[] = {{&bar, "bar", "Fruit <sales>", "Q1 '25|1:3,0:2"}, {&line, "line", "", "Q1 '25|1:3,0:2"}, {&pie, "pie", "Share", "Q1 '25|1:3,0:1"}};
    for (const auto& b : back) {
        const xlsxread::ChartSummary summary = readChartSummary(*b.xml);
        EXPECT_EQ(summary.chartType, b.kind);
        EXPECT_EQ(summary.title, b.title);
        EXPECT_EQ(cellsText(summary.data), b.data);
        EXPECT_TRUE(chartPartIsSchemaValid(*b.xml)) << *b.xml;
    }
    EXPECT_TRUE(passesChecker(package, "kinds"));
}

TEST(ChartWriter, AHeaderRowNamesTheSeriesAsTheWindowDrawsThem) {
    // A1:C4: a header row, a date column (serial numbers), two value columns.
    const auto workbookWith = [](const std::string& header) {
        return R"({"sheetOrder":["s"],"tovalsDrawings":{"w":{"s":[)" + chartRecordWith("c", payload("bar", "", "", 3, 2)) +
               R"(]}},"sheets":{"s":{"id":"s","name":"S","cellData":{"0":)" + header + R"(,)"
               R"("1":{"0":{"v":45658},"1":{"v":10},"2":{"v":4}},"2":{"0":{"v":45659},"1":{"v":20},"2":{"v":5}},)"
               R"("3":{"0":{"v":45660},"1":{"v":30},"2":{"v":6}}}}}})";
    };
    struct Case {
        const char* name;
        std::string header;
        bool named;
    };
    const std::vector<Case> cases = {
        {"text over numbers", R"({"0":{"v":"Date"},"1":{"v":"Sales"},"2":{"v":"Costs"}})", true},
        {"no text over the categories", R"({"1":{"v":"Sales"},"2":{"v":"Costs"}})", true},
        {"a number in the category cell makes the row data", R"({"0":{"v":1},"1":{"v":"Sales"},"2":{"v":"Costs"}})", false},
        {"a blank series name", R"({"0":{"v":"Date"},"1":{"v":"Sales"},"2":{"v":" "}})", false},
        {"a number among the names", R"({"0":{"v":"Date"},"1":{"v":"Sales"},"2":{"v":3}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string json = workbookWith(c.header);
        json.replace(json.find(R"("startRow":1)"), 12, R"("startRow":0)");
        const testing::Package package = testing::buildPackage(json);
        const std::string xml = readBack(package, "xl/charts/chart1.xml");
        if (c.named) {
            EXPECT_TRUE(testing::contains(xml, "<c:order val=\"0\"/><c:tx><c:strRef><c:f>'S'!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/>"
                                               "<c:pt idx=\"0\"><c:v>Sales</c:v></c:pt></c:strCache></c:strRef></c:tx>")) << xml;
            EXPECT_TRUE(testing::contains(xml, "<c:f>'S'!$C$1</c:f>"));
            // The dates are the categories, from the row under the header; the values likewise.
            EXPECT_TRUE(testing::contains(xml, "<c:cat><c:numRef><c:f>'S'!$A$2:$A$4</c:f><c:numCache><c:formatCode>General</c:formatCode>"
                                               "<c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>45658</c:v></c:pt>")) << xml;
            EXPECT_TRUE(testing::contains(xml, "<c:val><c:numRef><c:f>'S'!$B$2:$B$4</c:f><c:numCache><c:formatCode>General</c:formatCode>"
                                               "<c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>10</c:v></c:pt>")) << xml;
        } else {
            EXPECT_FALSE(testing::contains(xml, "<c:tx>")) << xml;
            EXPECT_TRUE(testing::contains(xml, "<c:f>'S'!$B$1:$B$4</c:f>")) << xml;
        }
        // Read back, the chart covers the same cells, header row included.
        EXPECT_EQ(cellsText(readChartSummary(xml).data), "S|0:3,0:2");
        EXPECT_TRUE(chartPartIsSchemaValid(xml)) << xml;
        EXPECT_TRUE(passesChecker(package, "header"));
    }
}

TEST(ChartWriter, DateCategoriesCarryTheirCellsFormat) {
    // A2:B4: dates (serial numbers) over values; the dates' format by a style id, inline, or none.
    struct Case {
        const char* name;
        std::string dateStyle;  // the `s` member of the date cells, or ""
        std::string format;
    };
    const std::vector<Case> cases = {
        {"a style of the workbook's table", R"(,"s":"d")", "yyyy-mm-dd"},
        {"an inline style", R"(,"s":{"n":{"pattern":"d mmm yyyy"}})", "d mmm yyyy"},
        {"no style", "", "General"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string cells;
        for (int r = 1; r <= 3; ++r) {
            cells += (r > 1 ? "," : "") + std::string("\"") + std::to_string(r) + R"(":{"0":{"v":)" + std::to_string(45305 + r) + c.dateStyle +
                     R"(},"1":{"v":)" + std::to_string(10 * r) + "}}";
        }
        const std::string json = R"({"sheetOrder":["s"],"styles":{"d":{"n":{"pattern":"yyyy-mm-dd"}}},"tovalsDrawings":{"w":{"s":[)" +
                                 chartRecordWith("c", payload("line", "", "", 3, 1)) + R"(]}},"sheets":{"s":{"id":"s","name":"S","cellData":{)" +
                                 cells + "}}}}";
        const testing::Package package = testing::buildPackage(json);
        const std::string xml = readBack(package, "xl/charts/chart1.xml");
        EXPECT_TRUE(testing::contains(xml, "<c:cat><c:numRef><c:f>'S'!$A$2:$A$4</c:f><c:numCache><c:formatCode>" + c.format +
                                               "</c:formatCode><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>45306</c:v></c:pt>")) << xml;
        // The axis labels follow the cells, in their format.
        EXPECT_TRUE(testing::contains(xml, "<c:axPos val=\"b\"/><c:numFmt formatCode=\"" + c.format + "\" sourceLinked=\"1\"/>")) << xml;
        // The values keep theirs.
        EXPECT_TRUE(testing::contains(xml, "<c:val><c:numRef><c:f>'S'!$B$2:$B$4</c:f><c:numCache><c:formatCode>General</c:formatCode>")) << xml;
        EXPECT_TRUE(chartPartIsSchemaValid(xml)) << xml;
        EXPECT_TRUE(passesChecker(package, "dates"));
    }
}

TEST(ChartWriter, AnEmptySheetNameMeansTheChartsOwnSheet) {
    const std::string xml = readBack(testing::buildPackage(dataWorkbook(chartRecordWith("c", payload("bar", "", "", 2, 1)))),
                                     "xl/charts/chart1.xml");
    EXPECT_TRUE(testing::contains(xml, "<c:f>'Charts'!$A$2:$A$3</c:f><c:numCache>")) << "numeric categories: " << xml;
    EXPECT_TRUE(testing::contains(xml, "<c:pt idx=\"1\"><c:v>10</c:v></c:pt>"));
}

TEST(ChartWriter, BadPayloadsStillWriteAValidPackage) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"range outside the sheet", R"("chartType":"line","title":"T","range":{"startRow":-5,"endRow":2e9,"startColumn":99999,"endColumn":3},"sheetName":"")"},
        {"range of texts", R"("chartType":"bar","title":7,"range":{"startRow":"a","endRow":1,"startColumn":0,"endColumn":1})"},
        {"an unknown kind and sheet", R"("chartType":"radar","title":"x","range":{"startRow":0,"endRow":1,"startColumn":0,"endColumn":1},"sheetName":"Nowhere")"},
        {"a one-column block", R"("chartType":"pie","range":{"startRow":1,"endRow":2,"startColumn":1,"endColumn":1})"},
        {"an original that is not a chart", payload("bar", "", "Q1 '25") + R"(,"original":{"xml":"<worksheet/>","parts":[]})"},
        {"an original naming a bad part", payload("bar", "", "Q1 '25") + R"(,"original":{"xml":7,"parts":[{"id":"rId1"}]})"},
    };
    std::string drawings;
    for (const auto& [name, fields] : cases) drawings += (drawings.empty() ? "" : ",") + chartRecordWith(name, fields);
    drawings += R"(,{"drawingType":1},{"drawingType":1,"chart":"bar","column":"x","row":null,"width":-4,"sheetTransform":{"from":7}})";
    const testing::Package package = testing::buildPackage(dataWorkbook(drawings));
    for (std::size_t m = 1; m <= cases.size() + 2; ++m) {
        const std::string xml = readBack(package, ("xl/charts/chart" + std::to_string(m) + ".xml").c_str());
        EXPECT_TRUE(chartPartIsSchemaValid(xml)) << m << ": " << xml;
    }
    const std::string outside = readBack(package, "xl/charts/chart1.xml");
    // Clamped into the sheet: categories in D, at most 255 series, the formulas naming every row.
    EXPECT_TRUE(testing::contains(outside, "<c:f>'Charts'!$D$1:$D$1048576</c:f>"));
    EXPECT_TRUE(testing::contains(outside, "<c:idx val=\"254\"/>") && !testing::contains(outside, "<c:idx val=\"255\"/>"));
    // Over a sheet that is gone: no series, as the window draws it, rather than another sheet's cells.
    EXPECT_FALSE(testing::contains(readBack(package, "xl/charts/chart3.xml"), "<c:ser>"));
    EXPECT_TRUE(passesChecker(package, "bad"));
}

// ---- Kept as it came ---------------------------------------------------------------------------

constexpr const char* kStyleType = "http://schemas.microsoft.com/office/2011/relationships/chartStyle";

// A workbook from another program: sheet "My Data" with a chart whose part names a style part and an
// external link.
readtest::Parts workbookWithChart(const std::string& chartXml) {
    using readtest::typedRelsXml;
    readtest::Parts parts = readtest::oneSheet(
        R"(<sheetData><row r="2"><c r="A2" t="inlineStr"><is><t>a</t></is></c><c r="B2"><v>4</v></c></row>)"
        R"(<row r="3"><c r="A3" t="inlineStr"><is><t>b</t></is></c><c r="B3"><v>5</v></c></row></sheetData><drawing r:id="rId1"/>)",
        {{readtest::kSheetRels, typedRelsXml({{"rId1", "drawing", "../drawings/drawing1.xml", ""}})},
         {"xl/drawings/drawing1.xml",
          R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
          R"(<xdr:twoCellAnchor><xdr:from><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>)"
          R"(<xdr:to><xdr:col>9</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>15</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>)"
          R"(<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="2" name="Chart 1"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>)"
          R"(<xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
          R"(<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rId1"/>)"
          R"(</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>)"},
         {"xl/drawings/_rels/drawing1.xml.rels", typedRelsXml({{"rId1", "chart", "../charts/chart1.xml", ""}})},
         {"xl/charts/chart1.xml", chartXml},
         {"xl/charts/_rels/chart1.xml.rels",
          std::string(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                      R"(<Relationship Id="rId2" Type=")") + kStyleType + R"(" Target="style7.xml"/>)"
                      R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject" Target="file:///x.xlsx" TargetMode="External"/>)"
                      R"(</Relationships>)"},
         {"xl/charts/style7.xml", "<cs:chartStyle xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\" id=\"201\"/>"}});
    parts["xl/workbook.xml"] = readtest::workbookXml(R"(<sheet name="My Data" sheetId="1" r:id="rId1"/>)");
    return parts;
}

rapidjson::Document parseJson(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    EXPECT_FALSE(doc.HasParseError());
    return doc;
}

std::string importedJson(const readtest::Parts& parts) {
    const std::vector<std::uint8_t> bytes = readtest::makeArchive(parts);
    return importXlsx(bytes, "Other.xlsx");
}

TEST(ChartRoundTrip, AnUnchangedChartIsWrittenBackAsItCame) {
    const std::string original = barChart(richTitle("<a:p><a:r><a:t>Kept</a:t></a:r></a:p>"),
                                          series(0, "'My Data'!$A$2:$A$3", "'My Data'!$B$2:$B$3")) + "\n<!-- as written -->";
    const std::string json = importedJson(workbookWithChart(original));
    const rapidjson::Document doc = parseJson(json);
    const auto& sheets = doc["tovalsDrawings"][doc["id"].GetString()];
    const auto& chart = sheets.MemberBegin()->value[0]["chart"];
    EXPECT_EQ(readtest::jsonText(chart["range"]), R"({"startRow":1,"endRow":2,"startColumn":0,"endColumn":1})");
    EXPECT_STREQ(chart["sheetName"].GetString(), "My Data");
    EXPECT_STREQ(chart["title"].GetString(), "Kept");
    ASSERT_TRUE(chart.HasMember("original"));

    const testing::Package package = testing::buildPackage(json);
    EXPECT_EQ(readBack(package, "xl/charts/chart1.xml"), original);
    const std::string rels = readBack(package, "xl/charts/_rels/chart1.xml.rels");
    EXPECT_TRUE(testing::contains(rels, std::string(R"(<Relationship Id="rId2" Type=")") + kStyleType + R"(" Target="chart1_1.xml"/>)")) << rels;
    EXPECT_TRUE(testing::contains(rels, R"(Id="rId3")") && testing::contains(rels, R"(Target="file:///x.xlsx" TargetMode="External")"));
    EXPECT_EQ(readBack(package, "xl/charts/chart1_1.xml"), "<cs:chartStyle xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\" id=\"201\"/>");
    EXPECT_TRUE(testing::contains(readBack(package, "[Content_Types].xml"),
                                  R"(<Override PartName="/xl/charts/chart1_1.xml" ContentType="application/vnd.ms-office.chartstyle+xml"/>)"));
    EXPECT_TRUE(passesChecker(package, "kept"));

    // Changed in the app (here: its title), the chart is built anew from the payload.
    std::string changed = json;
    changed.replace(changed.find("\"title\":\"Kept\""), 14, "\"title\":\"New\"");
    const std::string rebuilt = readBack(testing::buildPackage(changed), "xl/charts/chart1.xml");
    EXPECT_NE(rebuilt, original);
    EXPECT_EQ(readChartSummary(rebuilt).title, "New");
    EXPECT_TRUE(testing::contains(rebuilt, "<c:f>'My Data'!$B$2:$B$3</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"2\"/>"
                                           "<c:pt idx=\"0\"><c:v>4</c:v></c:pt>"));
}

TEST(ChartRoundTrip, PartsThatCannotBeKeptAreRebuiltFromTheirPayload) {
    const std::string good = barChart("", series(0, "'My Data'!$A$2:$A$3", "'My Data'!$B$2:$B$3"));
    const struct {
        const char* name;
        readtest::Parts parts;
    } cases[] = {
        {"the part fails the schema check",
         workbookWithChart(chartSpace("<c:plotArea><c:barChart><c:barDir val=\"col\"/><c:axId val=\"1\"/><c:axId val=\"2\"/>" +
                                      series(0, "'My Data'!$A$2:$A$3", "'My Data'!$B$2:$B$3") + "</c:barChart></c:plotArea>"))},
        {"a named part is missing", [&] {
             auto p = workbookWithChart(good);
             p.erase("xl/charts/style7.xml");
             return p;
         }()},
        {"a named part of a kind we cannot type", [&] {
             auto p = workbookWithChart(good);
             p["xl/charts/_rels/chart1.xml.rels"] = readtest::typedRelsXml({{"rId2", "mystery", "style7.xml", ""}});
             return p;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = importedJson(c.parts);
        EXPECT_EQ(json.find("\"original\""), std::string::npos);
        const testing::Package package = testing::buildPackage(json);
        const std::string xml = readBack(package, "xl/charts/chart1.xml");
        EXPECT_EQ(cellsText(readChartSummary(xml).data), "My Data|1:2,0:1");
        EXPECT_TRUE(chartPartIsSchemaValid(xml));
        EXPECT_TRUE(passesChecker(package, "rebuilt"));
    }
}

TEST(ChartRoundTrip, MissingOrBrokenChartPartsLeaveAnEmptyBox) {
    const std::string good = barChart("", series(0, "'My Data'!$A$2:$A$3", "'My Data'!$B$2:$B$3"));
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"missing", std::nullopt},
        {"truncated", good.substr(0, 200)},
        {"of an unknown kind", chartSpace("<c:plotArea><c:layout/><c:fancyChart/></c:plotArea>")},
    };
    for (const auto& [name, xml] : cases) {
        SCOPED_TRACE(name);
        auto parts = workbookWithChart(xml.value_or(""));
        if (!xml) parts.erase("xl/charts/chart1.xml");
        const std::string json = importedJson(parts);
        const rapidjson::Document doc = parseJson(json);
        const auto& chart = doc["tovalsDrawings"][doc["id"].GetString()].MemberBegin()->value[0]["chart"];
        EXPECT_STREQ(chart["chartType"].GetString(), "bar");
        EXPECT_STREQ(chart["sheetName"].GetString(), "");
        EXPECT_EQ(readtest::jsonText(chart["range"]), R"({"startRow":1,"endRow":15,"startColumn":3,"endColumn":9})");
        EXPECT_FALSE(chart.HasMember("original"));
        EXPECT_TRUE(passesChecker(testing::buildPackage(json), "box"));
    }
}

TEST(ChartRoundTrip, AChartSheetStaysAChartSheet) {
    using readtest::typedRelsXml;
    const std::string chart = barChart("", series(0, "Data!$A$1:$A$2", "Data!$B$1:$B$2"));
    const readtest::Parts parts = {
        {"xl/workbook.xml", readtest::workbookXml(R"(<sheet name="Data" sheetId="1" r:id="rId1"/><sheet name="Graph" sheetId="2" r:id="rId2"/>)")},
        {"xl/_rels/workbook.xml.rels",
         typedRelsXml({{"rId1", "worksheet", "worksheets/sheet1.xml", ""}, {"rId2", "chartsheet", "chartsheets/sheet1.xml", ""}})},
        {"xl/worksheets/sheet1.xml", readtest::worksheetXml(R"(<sheetData><row r="1"><c r="B1"><v>2</v></c></row></sheetData>)")},
        {"xl/chartsheets/sheet1.xml", std::string("<chartsheet xmlns=\"") + readtest::kMainNs + "\" xmlns:r=\"" + readtest::kRelNs +
                                          "\"><sheetPr/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><drawing r:id=\"rId1\"/></chartsheet>"},
        {"xl/chartsheets/_rels/sheet1.xml.rels", typedRelsXml({{"rId1", "drawing", "../drawings/drawing1.xml", ""}})},
        {"xl/drawings/drawing1.xml",
         R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
         R"(<xdr:absoluteAnchor><xdr:pos x="0" y="0"/><xdr:ext cx="8667750" cy="6286500"/><xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="2" name="C"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>)"
         R"(<xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
         R"(<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rId1"/>)"
         R"(</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>)"},
        {"xl/drawings/_rels/drawing1.xml.rels", typedRelsXml({{"rId1", "chart", "../charts/chart1.xml", ""}})},
        {"xl/charts/chart1.xml", chart},
    };
    const std::string json = importedJson(parts);
    const rapidjson::Document doc = parseJson(json);
    ASSERT_EQ(doc["sheetOrder"].Size(), 2u);
    const std::string graphId = doc["sheetOrder"][1].GetString();
    EXPECT_STREQ(doc["sheets"][graphId.c_str()]["name"].GetString(), "Graph");
    const auto& records = doc["tovalsDrawings"][doc["id"].GetString()][graphId.c_str()];
    ASSERT_EQ(records.Size(), 1u);
    EXPECT_EQ(records[0]["column"].GetInt(), 0);
    EXPECT_EQ(records[0]["row"].GetInt(), 0);
    EXPECT_EQ(records[0]["width"].GetInt(), 910);
    EXPECT_STREQ(records[0]["chart"]["sheetName"].GetString(), "Data");

    EXPECT_TRUE(doc["sheets"][graphId.c_str()]["chartSheet"].GetBool());

    const testing::Package package = testing::buildPackage(json);
    EXPECT_EQ(readBack(package, "xl/charts/chart1.xml"), chart);
    EXPECT_TRUE(testing::contains(readBack(package, "xl/chartsheets/sheet2.xml"), "<sheetView zoomToFit=\"1\" workbookViewId=\"0\"/></sheetViews><drawing r:id=\"rId1\"/></chartsheet>"));
    EXPECT_TRUE(testing::contains(readBack(package, "xl/chartsheets/_rels/sheet2.xml.rels"), "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing\" Target=\"../drawings/drawing1.xml\""));
    EXPECT_TRUE(testing::contains(readBack(package, "xl/_rels/workbook.xml.rels"), "relationships/chartsheet\" Target=\"chartsheets/sheet2.xml\""));
    EXPECT_TRUE(testing::contains(readBack(package, "[Content_Types].xml"), "<Override PartName=\"/xl/chartsheets/sheet2.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml\"/>"));
    // Placed on the page at its size, not on cells.
    EXPECT_TRUE(testing::contains(readBack(package, "xl/drawings/drawing1.xml"), "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"8667750\""));
    EXPECT_TRUE(passesChecker(package, "chartsheet"));
    // Read again, it is the same chart sheet.
    const rapidjson::Document again = parseJson(importXlsx(package, "Again.xlsx"));
    EXPECT_TRUE(again["sheets"][again["sheetOrder"][1].GetString()]["chartSheet"].GetBool());

    // Typed into in the app, or left without its chart, it becomes a worksheet and keeps what it holds.
    rapidjson::Document typed = parseJson(json);
    rapidjson::Value& graph = typed["sheets"][graphId.c_str()];
    graph.RemoveMember("cellData");
    const rapidjson::Document note = parseJson(R"({"0":{"0":{"v":"note"}}})");
    graph.AddMember("cellData", rapidjson::Value(note, typed.GetAllocator()), typed.GetAllocator());
    const testing::Package worksheet = testing::buildPackage(readtest::jsonText(typed));
    EXPECT_TRUE(testing::contains(readBack(worksheet, "xl/worksheets/sheet2.xml"), "note"));
    EXPECT_TRUE(testing::contains(readBack(worksheet, "xl/drawings/drawing1.xml"), "<xdr:twoCellAnchor"));
    EXPECT_TRUE(passesChecker(worksheet, "chartsheet-typed"));
    std::string chartless = json;
    chartless.replace(chartless.find("\"tovalsDrawings\""), 16, "\"otherDrawings\"");
    EXPECT_TRUE(testing::contains(readBack(testing::buildPackage(chartless), "[Content_Types].xml"), "/xl/worksheets/sheet2.xml"));
}

}  // namespace
}  // namespace tovals
