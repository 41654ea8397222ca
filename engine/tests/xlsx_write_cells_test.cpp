#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xlsx_write_test_support.h"

namespace tovals {
namespace {

using namespace tovals::testing;

// The sheet data of a one-row sheet holding `cells` (the text of row 0's record).
std::string rowOf(const std::string& cells) {
    // Row 0 is present in the record even when `cells` yields nothing, so the sheet data is never
    // the self-closing form here and both tags exist to cut between.
    return between(sheetXml(R"("cellData":{"0":{)" + cells + "}}"), "<sheetData>", "</sheetData>");
}

TEST(XlsxWriteCells, ValuesByTypeAndJsonType) {
    struct Case {
        const char* cell;
        const char* xml;
    };
    const Case cases[] = {
        {R"("27":{"v":"a<b","t":1})", R"(<c r="AB1" t="inlineStr"><is><t xml:space="preserve">a&lt;b</t></is></c>)"},
        {R"("0":{"v":3,"f":"=A1+B1"})", R"(<c r="A1"><f>A1+B1</f><v>3</v></c>)"},
        {R"("0":{"v":"","f":"=A1&\"x\""})", R"(<c r="A1"><f>A1&amp;&quot;x&quot;</f></c>)"},
        {R"j("0":{"f":"SUM(B1:B2)"})j", R"j(<c r="A1"><f>SUM(B1:B2)</f></c>)j"},
        // Array formulas keep their range; an ill-formed range is left out, the formula kept.
        {R"("0":{"v":2,"f":"=B1:B2*2","arrayRef":"A1:A2"})", R"(<c r="A1"><f t="array" ref="A1:A2">B1:B2*2</f><v>2</v></c>)"},
        {R"("0":{"v":2,"f":"=B1*2","arrayRef":"A1\"/>"})", R"(<c r="A1"><f>B1*2</f><v>2</v></c>)"},
        {R"("0":{"v":2,"arrayRef":"A1:A2"})", R"(<c r="A1"><v>2</v></c>)"},
        // Functions newer than the format's first edition get their prefix, once.
        {R"j("0":{"v":1,"f":"=maxifs(A2:A3,B2:B3,\"x\")+SUM(1)"})j", R"j(<c r="A1"><f>_xlfn.maxifs(A2:A3,B2:B3,&quot;x&quot;)+SUM(1)</f><v>1</v></c>)j"},
        {R"j("0":{"v":1,"f":"=_xlfn.CONCAT(\"IFS(\",SORT(A2:A3),'XOR(1'!A1,T1[IFS(])"})j",
         R"j(<c r="A1"><f>_xlfn.CONCAT(&quot;IFS(&quot;,_xlfn._xlws.SORT(A2:A3),&apos;XOR(1&apos;!A1,T1[IFS(])</f><v>1</v></c>)j"},
        {R"j("0":{"v":1,"f":"=_xlfn._xlws.FILTER(A2:A3,1)+LOG10(2)+XOR"})j", R"j(<c r="A1"><f>_xlfn._xlws.FILTER(A2:A3,1)+LOG10(2)+XOR</f><v>1</v></c>)j"},
        // A formula's error result is an error cell; the same text typed in is text.
        {R"("0":{"v":"#DIV/0!","t":1,"f":"=1/0"})", R"(<c r="A1" t="e"><f>1/0</f><v>#DIV/0!</v></c>)"},
        {R"("0":{"v":"#N/A"})", R"(<c r="A1" t="inlineStr"><is><t xml:space="preserve">#N/A</t></is></c>)"},
        // A formula's text result is a formula string, the form other readers take a result from.
        {R"("0":{"v":"#NOPE!","f":"=A2"})", R"(<c r="A1" t="str"><f>A2</f><v>#NOPE!</v></c>)"},
        {R"("0":{"v":" a<b ","t":1,"f":"=B1&\"\""})", R"(<c r="A1" t="str"><f>B1&amp;&quot;&quot;</f><v> a&lt;b </v></c>)"},
        {R"("0":{"v":true})", R"(<c r="A1" t="b"><v>1</v></c>)"},
        {R"("0":{"v":1,"t":3})", R"(<c r="A1" t="b"><v>1</v></c>)"},
        {R"("0":{"v":false})", R"(<c r="A1" t="b"><v>0</v></c>)"},
        {R"("0":{"v":0,"t":3})", R"(<c r="A1" t="b"><v>0</v></c>)"},
        {R"("0":{"v":"12","t":2})", R"(<c r="A1"><v>12</v></c>)"},
        {R"("0":{"v":"abc","t":2})", R"(<c r="A1" t="inlineStr"><is><t>abc</t></is></c>)"},
        {R"("0":{"v":"12"})", R"(<c r="A1" t="inlineStr"><is><t xml:space="preserve">12</t></is></c>)"},
        {R"("0":{"v":12,"t":4})", R"(<c r="A1" t="inlineStr"><is><t xml:space="preserve">12</t></is></c>)"},
        {R"("0":{"v":1e21})", R"(<c r="A1"><v>1e+21</v></c>)"},
        {R"("0":{"v":0.000001})", R"(<c r="A1"><v>0.000001</v></c>)"},
        {R"("0":{"v":0.0000001})", R"(<c r="A1"><v>1e-7</v></c>)"},
        {R"("0":{"v":-0.0})", R"(<c r="A1"><v>0</v></c>)"},
        {R"("0":{"v":0.1})", R"(<c r="A1"><v>0.1</v></c>)"},
        {R"("0":{"v":123456789.12345678})", R"(<c r="A1"><v>123456789.12345678</v></c>)"},
        {R"("0":{"v":"  ","t":2})", R"(<c r="A1" t="inlineStr"><is><t>  </t></is></c>)"},
        // Wrong types: an unknown `t` falls back to the JSON type; objects and arrays hold no value.
        {R"("0":{"v":5,"t":"1"})", R"(<c r="A1"><v>5</v></c>)"},
        {R"("0":{"v":5,"t":9})", R"(<c r="A1"><v>5</v></c>)"},
        {R"("0":{"v":{"x":1}},"1":{"v":[1]},"2":{"v":null},"3":"junk","4":{})", ""},
        {R"("0":{"v":"x","f":5})", R"(<c r="A1" t="inlineStr"><is><t xml:space="preserve">x</t></is></c>)"},
        // Text kept only in the rich-text document: its plain text, without the final line break.
        {R"("0":{"p":{"body":{"dataStream":"Hi there\r\n"}}})", R"(<c r="A1" t="inlineStr"><is><t xml:space="preserve">Hi there</t></is></c>)"},
        {R"("0":{"v":"shown","p":{"body":{"dataStream":"old\r\n"}}})", R"(<c r="A1" t="inlineStr"><is><t xml:space="preserve">shown</t></is></c>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        const std::string xml = rowOf(c.cell);
        EXPECT_EQ(xml, *c.xml ? std::string(R"(<row r="1">)") + c.xml + "</row>" : R"(<row r="1"/>)");
    }
}

// Keys are ordered as numbers: "10" stands first in the JSON, yet row 3 precedes row 11, and A11
// precedes C11. Only the plain decimal spelling of an index counts, so "x", "-1" and "03" are
// dropped with their cells; accepting "03" would let two keys name the same row.
TEST(XlsxWriteCells, RowsAndColumnsAscendWhateverTheKeyOrder) {
    const std::string xml = sheetXml(
        R"("cellData":{"10":{"2":{"v":1},"0":{"v":2}},"2":{"1":{"v":3}},"x":{"0":{"v":4}},"-1":{"0":{"v":5}},"03":{"0":{"v":6}}})");
    EXPECT_TRUE(contains(xml, R"(<sheetData><row r="3"><c r="B3"><v>3</v></c></row>)"
                              R"(<row r="11"><c r="A11"><v>2</v></c><c r="C11"><v>1</v></c></row></sheetData>)"));
}

// The last valid indexes are row 1048575 and column 16383, which give XFD1048576; one more in
// either direction is dropped. The twenty-digit row key does not fit in 64 bits, so it also shows
// that an overflowing key does not wrap round to a valid row. Dropped keys must not widen the
// dimension either.
TEST(XlsxWriteCells, IndexesBeyondTheFormatsLimitsAreLeftOut) {
    const std::string xml = sheetXml(
        R"("cellData":{"2000000":{"0":{"v":1}},"1048575":{"16383":{"v":2},"16384":{"v":3},"20000":{"v":4}}},)"
        R"("rowData":{"1048576":{"h":30},"99999999999999999999":{"hd":1}})");
    EXPECT_TRUE(contains(xml, R"(<dimension ref="XFD1048576:XFD1048576"/>)"));
    EXPECT_TRUE(contains(xml, R"(<sheetData><row r="1048576"><c r="XFD1048576"><v>2</v></c></row></sheetData>)"));
}

// The dimension is the smallest rectangle over what counts: values, formulas, styles, row records
// and column records. An empty string or null does not count. Column records widen an extent that
// exists but do not start one, hence A1 for column 3 alone, whereas a row record alone gives
// A4:A4. In the mixed case the cell B2, column key 7 and row key 9 combine to B2:H10.
TEST(XlsxWriteCells, Dimension) {
    struct Case {
        const char* fields;
        const char* ref;
    };
    // A bare A1 means that nothing counted; a single counted cell is written as a range, such as
    // B2:B2.
    const Case cases[] = {
        {"", "A1"},
        {R"("cellData":{})", "A1"},
        {R"("cellData":{"1":{"1":{"v":5}}})", "B2:B2"},
        {R"("cellData":{"1":{"1":{"v":""},"2":{"v":null}}})", "A1"},
        {R"("cellData":{"4":{"3":{"f":"=1"}},"1":{"1":{"v":5}}})", "B2:D5"},
        // A style-only cell widens the extent even when its style is empty and writes nothing.
        {R"("cellData":{"6":{"6":{"s":"empty"}}})", "G7:G7"},
        {R"("cellData":{"1":{"1":{"v":5}}},"columnData":{"7":{"w":100}},"rowData":{"9":{"h":30}})", "B2:H10"},
        // Rows without cells or column keys: column A.
        {R"("rowData":{"3":{"hd":1}})", "A4:A4"},
        {R"("columnData":{"3":{"w":100}})", "A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string xml = sheetXml(c.fields, R"("styles":{"empty":{}})");
        EXPECT_EQ(between(xml, "<dimension ref=\"", "\""), c.ref);
    }
    // A sheet without any cells has the self-closing element.
    EXPECT_TRUE(contains(sheetXml(""), "<sheetData/>"));
}

// Format 0 is the default, so it gets no `s` attribute. Style "b" becomes format 1 and the inline
// italic style format 2. C1 has no value and its style "none" resolves to the default, so the cell
// disappears altogether, while B1 stays as an empty cell because its format is above zero. An
// empty or unknown style id leaves the value in place without a format.
TEST(XlsxWriteCells, StyleAttributeOnlyForFormatsAboveZero) {
    const std::string withStyles =
        partText(buildPackage(oneSheet(R"("cellData":{"0":{"0":{"v":1,"s":"b"},"1":{"s":"b"},"2":{"s":"none"},"3":{"v":2,"s":""},"4":{"s":{"it":1}},"5":{"v":3,"s":"missing"}}})",
                                       R"("styles":{"b":{"bl":1},"none":{}})")),
                 "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(contains(withStyles, R"(<row r="1"><c r="A1" s="1"><v>1</v></c><c r="B1" s="1"/><c r="D1"><v>2</v></c>)"
                                     R"(<c r="E1" s="2"/><c r="F1"><v>3</v></c></row>)"));
}

// Rich-text runs are used when their texts, joined, equal the cell's value: "Hi " plus "there"
// spells "Hi there". A1 and B1 then share entry 0. C1 was changed to "edited", D1 has the number
// type, E1 has no runs and F1 has a run whose text is not a string, so these four fall back to
// inline text and lose the run formatting.
TEST(XlsxWriteCells, SharedStringsOnlyForRunsThatSpellTheText) {
    const std::string runs = R"([{"text":"Hi ","rPr":"<rPr><b/></rPr>"},{"text":"there"}])";
    const Package package = buildPackage(oneSheet(
        R"("cellData":{"0":{"0":{"v":"Hi there","_xlsxRuns":)" + runs + R"(},"1":{"v":"Hi there","_xlsxRuns":)" + runs +
        R"(},"2":{"v":"edited","_xlsxRuns":)" + runs + R"(},"3":{"v":"Hi there","t":2,"_xlsxRuns":)" + runs +
        R"(},"4":{"v":"x","_xlsxRuns":[]},"5":{"v":"x","_xlsxRuns":[{"text":5}]}}})"));
    const std::string sheet = partText(package, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(contains(sheet, R"(<c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>0</v></c>)"));
    EXPECT_TRUE(contains(sheet, R"(<c r="C1" t="inlineStr"><is><t xml:space="preserve">edited</t></is></c>)"));
    EXPECT_TRUE(contains(sheet, R"(<c r="D1" t="inlineStr"><is><t>Hi there</t></is></c>)"));
    EXPECT_TRUE(contains(sheet, R"(<c r="E1" t="inlineStr"><is><t xml:space="preserve">x</t></is></c>)"));
    EXPECT_TRUE(contains(sheet, R"(<c r="F1" t="inlineStr"><is><t xml:space="preserve">x</t></is></c>)"));

    // `count` is the number of cells that refer to the table and `uniqueCount` the number of
    // entries, so two identical cells give 2 and 1.
    const std::string strings = partText(package, "xl/sharedStrings.xml");
    EXPECT_TRUE(contains(strings, R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="1">)"
                                  R"(<si><r><rPr><b/></rPr><t xml:space="preserve">Hi </t></r><r><t xml:space="preserve">there</t></r></si></sst>)"));
    EXPECT_TRUE(contains(partText(package, "xl/_rels/workbook.xml.rels"),
                         R"(<Relationship Id="rIdStrings" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)"));
    EXPECT_TRUE(contains(partText(package, "[Content_Types].xml"),
                         R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>)"));
    EXPECT_EQ(entryNames(package).back(), "xl/sharedStrings.xml");
}

// Indexes are handed out in writing order, not in the order of the JSON, where "late" comes first.
// Sheet a gives left 0, right 1 and late 2; sheet b reuses 0 for its own "left", which makes four
// uses of three entries.
TEST(XlsxWriteCells, SharedStringIndexesFollowSheetRowAndColumnOrder) {
    const Package package = buildPackage(
        R"({"sheets":{"a":{"cellData":{"5":{"0":{"v":"late","_xlsxRuns":[{"text":"late"}]}},)"
        R"("1":{"3":{"v":"right","_xlsxRuns":[{"text":"right"}]},"0":{"v":"left","_xlsxRuns":[{"text":"left"}]}}}},)"
        R"("b":{"cellData":{"0":{"0":{"v":"left","_xlsxRuns":[{"text":"left"}]}}}}}})");
    const std::string strings = partText(package, "xl/sharedStrings.xml");
    EXPECT_TRUE(contains(strings, R"(count="4" uniqueCount="3")"));
    EXPECT_LT(strings.find(">left<"), strings.find(">right<"));
    EXPECT_LT(strings.find(">right<"), strings.find(">late<"));
    EXPECT_TRUE(contains(partText(package, "xl/worksheets/sheet2.xml"), R"(<c r="A1" t="s"><v>0</v></c>)"));
}

// The expected text is what lies between the start of the run and its t element, so an empty
// `written` means that the run has no properties at all. The quotes in `rPr` carry a backslash
// because the text is pasted into a JSON string. In the legacy form `name` becomes rFont, and the
// colour #00ff00 gains an opaque alpha and capitals: FF00FF00.
TEST(XlsxWriteCells, RunPropertiesAreWrittenOnlyWhenWellFormed) {
    struct Case {
        const char* rPr;
        const char* written;
    };
    const Case cases[] = {
        {R"(<rPr><b/><sz val=\"11\"/><color rgb=\"FFFF0000\"/><rFont val=\"Arial\"/></rPr>)",
         R"(<rPr><b/><sz val="11"/><color rgb="FFFF0000"/><rFont val="Arial"/></rPr>)"},
        {R"(  <rPr/>)", "<rPr/>"},
        // The legacy attribute form becomes child elements.
        {R"( b=\"1\" i=\"true\" sz=\"12.5\" name=\"A&amp;B\" color=\"#00ff00\")",
         R"(<rPr><b/><i/><sz val="12.5"/><rFont val="A&amp;B"/><color rgb="FF00FF00"/></rPr>)"},
        // Damaged or foreign text costs the formatting, never the file.
        {R"(<rPr><b></rPr>)", ""},
        {R"(<rPr><script/></rPr>)", ""},
        {R"(<rPr bold=\"1\"><b/></rPr>)", ""},
        {R"(<rPr><b val=\"<\"/></rPr>)", ""},
        {R"(<rPr><b/></rPr><x/>)", ""},
        {R"(b=\"1)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rPr);
        const Package package = buildPackage(
            oneSheet(std::string(R"("cellData":{"0":{"0":{"v":"x","_xlsxRuns":[{"text":"x","rPr":")") + c.rPr + "\"}]}}}"));
        EXPECT_EQ(between(partText(package, "xl/sharedStrings.xml"), "<si><r>", "<t xml:space"), c.written);
    }
}


// Each row of `cellData` is written from its own text, while the sheet's extent and the rest of the
// snapshot come from the one pass over the whole text: both must agree with the record.
TEST(XlsxWriteCells, RowsWrittenFromTheirOwnText) {
    struct Case {
        const char* fields;
        const char* dimension;
        const char* sheetData;
    };
    // Where a field repeats, the extent and the cell must settle on the same one: `v` 5 then null
    // leaves A1 empty, so the dimension starts at B1. A repeated row key differs: columns 0 and 4
    // both widen the range to A4:E4, yet only A4 is written. An empty `sheetData` stands for the
    // self-closing element.
    const Case cases[] = {
        // Text with braces, quotes and escapes inside a row.
        {R"("cellData":{"0":{"0":{"v":"}{\"]["},"1":{"v":"\u00e9\\"}}})", "A1:B1",
         R"(<row r="1"><c r="A1" t="inlineStr"><is><t xml:space="preserve">}{&quot;][</t></is></c><c r="B1" t="inlineStr"><is><t xml:space="preserve">é\</t></is></c></row>)"},
        // The last of a repeated field counts, for the extent as for the cell.
        {R"("cellData":{"0":{"0":{"v":5,"v":null},"1":{"v":"","v":7}}})", "B1:B1", R"(<row r="1"><c r="B1"><v>7</v></c></row>)"},
        // Rows and cells that are not objects, and fields holding containers (a list value counts for the
        // extent but has nothing to write).
        {R"("cellData":{"0":[{"0":{"v":1}}],"1":7,"2":{"0":[1],"1":{"v":[1]},"2":{"s":[1],"f":{"x":1}}}})", "B3:B3",
         R"(<row r="3"/>)"},
        // Keys that name snapshot fields inside a cell change nothing.
        {R"("cellData":{"0":{"0":{"v":1,"cellData":{"5":{"0":{"v":2}}},"sheets":{}}}})", "A1:A1",
         R"(<row r="1"><c r="A1"><v>1</v></c></row>)"},
        // A repeated row key: both count for the extent, the first record is written.
        {R"("cellData":{"3":{"0":{"v":1}},"3":{"4":{"v":2}}})", "A4:E4", R"(<row r="4"><c r="A4"><v>1</v></c></row>)"},
        // The first `cellData` of a sheet is its cells.
        {R"("cellData":{"0":{"0":{"v":1}}},"cellData":{"1":{"1":{"v":2}}})", "A1:A1", R"(<row r="1"><c r="A1"><v>1</v></c></row>)"},
        {R"("cellData":[],"cellData":{"1":{"1":{"v":2}}})", "A1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string xml = sheetXml(c.fields);
        EXPECT_EQ(between(xml, "<dimension ref=\"", "\""), c.dimension);
        if (*c.sheetData) EXPECT_EQ(between(xml, "<sheetData>", "</sheetData>"), c.sheetData);
        else EXPECT_TRUE(contains(xml, "<sheetData/>"));
    }
}

// Two sheets under one key must each keep their own rows, so neither the cells nor the names may
// be looked up by key alone. The byte order mark puts three bytes ahead of the JSON, which must
// not disturb where a row's text is found.
TEST(XlsxWriteCells, SheetsOfTheSameKeyAndAByteOrderMarkKeepTheirCells) {
    const std::string json = "\xEF\xBB\xBF"
        R"({"sheetOrder":["a"],"sheets":{"a":{"name":"One","cellData":{"0":{"0":{"v":1}}}},)"
        R"("a":{"name":"Two","cellData":{"1":{"0":{"v":2}}}}}})";
    const Package package = buildPackage(json);
    EXPECT_TRUE(contains(partText(package, "xl/worksheets/sheet1.xml"), R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
    EXPECT_TRUE(contains(partText(package, "xl/worksheets/sheet2.xml"), R"(<row r="2"><c r="A2"><v>2</v></c></row>)"));
}

// Style ids are remembered across rows although each row's record is parsed into reused memory.
TEST(XlsxWriteCells, StyleIdsKeepTheirFormatFromRowToRow) {
    // Seven styles, s0 to s6, differ only in font size, from 10 to 16, so each needs a format of
    // its own.
    std::string styles = R"("styles":{)";
    for (int k = 0; k < 7; ++k) styles += (k ? "," : "") + ("\"s" + std::to_string(k) + "\":{\"fs\":" + std::to_string(10 + k) + "}");
    styles += "}";
    std::string rows;
    for (int r = 0; r < 40; ++r) {
        // Styles repeat every seven rows: row index 7 uses s0 again, after six other styles have
        // passed.
        rows += (r ? "," : "") + ("\"" + std::to_string(r) + "\":{\"0\":{\"v\":1,\"s\":\"s" + std::to_string(r % 7) + "\"}}");
    }
    const std::string xml = sheetXml("\"cellData\":{" + rows + "}", styles);
    std::vector<std::string> formats;
    for (int r = 0; r < 40; ++r) {
        // The quote after the row number keeps the search for A1 from stopping at A10.
        formats.push_back(between(xml, "<c r=\"A" + std::to_string(r + 1) + "\" s=\"", "\""));
        if (r >= 7) EXPECT_EQ(formats[r], formats[r % 7]) << "row " << r + 1;
    }
    // The ids' values are left open; neighbouring styles just have to differ, or the comparison
    // above would also pass with one format for all.
    for (int k = 1; k < 7; ++k) EXPECT_NE(formats[k], formats[k - 1]);
}

}  // namespace
}  // namespace tovals
