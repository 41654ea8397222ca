// Every feature part cut short at every byte still imports: the cut element is skipped, nothing
// crashes and nothing else fails.
#include <string>
#include <vector>

#include "tovals/error.h"
#include "xlsx_read_features_support.h"

namespace tovals::readtest {
namespace {

// A workbook holding many features at once is imported whole, then once for every possible cut of
// every XML part, to show that damage to one part stays local. The constants are the part texts,
// and fullWorkbook joins them through relationship parts. The first test proves that each feature
// is really found in the uncut workbook, without which the cuts would exercise nothing. The second
// compresses each part once, swaps in a shortened one and checks that the import still gives
// parseable JSON. The r:id values used here must match the sheet relationships set up in
// fullWorkbook.
const std::string kSheet =
    R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData><sheetProtection sheet="1" password="CC1A"/>)"
    R"(<autoFilter ref="A1:C5"><filterColumn colId="0"><filters blank="1"><filter val="a&amp;b"/></filters></filterColumn>)"
    R"(<filterColumn colId="1"><customFilters and="1"><customFilter operator="greaterThan" val="1"/></customFilters></filterColumn></autoFilter>)"
    R"(<conditionalFormatting sqref="A1:B2 C3"><cfRule type="cellIs" dxfId="0" priority="1" operator="between"><formula>1</formula><formula>2</formula></cfRule>)"
    R"(<cfRule type="colorScale" priority="2"><colorScale><cfvo type="min"/><cfvo type="max"/><color rgb="FF000000"/><color rgb="FFFFFFFF"/></colorScale></cfRule>)"
    R"(<cfRule type="dataBar" priority="3"><dataBar><cfvo type="min"/><cfvo type="max"/><color rgb="FF638EC6"/></dataBar></cfRule></conditionalFormatting>)"
    R"(<hyperlinks><hyperlink ref="A1" r:id="rId1" tooltip="t"/><hyperlink ref="B1" location="Sheet1!A1"/></hyperlinks>)"
    R"(<drawing r:id="rId4"/><tableParts count="1"><tablePart r:id="rId2"/></tableParts>)";

// The comment text is split into a run and a bare t, so cuts land in both forms. No r:id in the
// sheet points here; only the sheet's relationships lead to this part.
const std::string kComments =
    R"(<comments><authors><author>A</author></authors><commentList><comment ref="A1" authorId="0"><text><r><t>x</t></r><t>y</t></text></comment></commentList></comments>)";

const std::string kTable =
    R"(<table id="1" name="T" displayName="T" ref="A1:B3"><tableColumns count="2"><tableColumn id="1" name="a"/><tableColumn id="2" name="b"/></tableColumns>)"
    R"(<tableStyleInfo name="S"/></table>)";

// Two anchor kinds are used, one holding a picture with a rotated frame and one holding a chart,
// so cuts pass through both paths. Their rId1 and rId2 belong to the drawing's own relationships,
// not to those of the sheet.
const std::string kDrawing =
    R"(<xdr:wsDr xmlns:xdr="x" xmlns:a="a" xmlns:r="r"><xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>9525</xdr:colOff><xdr:row>1</xdr:row>)"
    R"(<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>4</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>)"
    R"(<xdr:pic><xdr:blipFill><a:blip r:embed="rId1"/></xdr:blipFill><xdr:spPr><a:xfrm rot="60000"><a:off x="1" y="2"/><a:ext cx="95250" cy="95250"/></a:xfrm></xdr:spPr></xdr:pic>)"
    R"(</xdr:twoCellAnchor><xdr:oneCellAnchor><xdr:from><xdr:col>5</xdr:col><xdr:row>5</xdr:row></xdr:from><xdr:ext cx="9525" cy="9525"/>)"
    R"(<xdr:graphicFrame><xdr:xfrm/><a:graphic><a:graphicData><c:chart xmlns:c="c" r:id="rId2"/></a:graphicData></a:graphic></xdr:graphicFrame></xdr:oneCellAnchor></xdr:wsDr>)";

const std::string kWorkbookTail =
    R"(<definedNames><definedName name="N" localSheetId="0" hidden="1" comment="c">Sheet1!$A$1</definedName></definedNames>)";

const std::string kDxfs =
    R"(<styleSheet><dxfs count="1"><dxf><font><b/><i val="0"/><color rgb="FF112233"/></font><fill><patternFill><bgColor rgb="FF445566"/></patternFill></fill></dxf></dxfs></styleSheet>)";

Parts fullWorkbook() {
  Parts parts = oneSheet(kSheet);
  parts["xl/workbook.xml"] = workbookXml(R"(<sheet name="Sheet1" sheetId="1" r:id="rId1"/>)") + "";
  // Puts the defined names just before the closing tag by counting its 11 characters back from the
  // end. This needs the workbook text to end exactly with that tag, with nothing after it.
  parts["xl/workbook.xml"].insert(parts["xl/workbook.xml"].size() - std::string("</workbook>").size(), kWorkbookTail);
  parts["xl/styles.xml"] = kDxfs;
  // Targets are relative to the sheet's folder, so "../tables/table1.xml" leads to
  // xl/tables/table1.xml. The link alone is External, so its target is an address and not a part.
  parts[kSheetRels] = typedRelsXml({{"rId1", "hyperlink", "https://example.com", "External"},
                                    {"rId2", "table", "../tables/table1.xml", ""},
                                    {"rId3", "comments", "../comments1.xml", ""},
                                    {"rId4", "drawing", "../drawings/drawing1.xml", ""}});
  parts["xl/comments1.xml"] = kComments;
  parts["xl/tables/table1.xml"] = kTable;
  parts["xl/drawings/drawing1.xml"] = kDrawing;
  parts["xl/drawings/_rels/drawing1.xml.rels"] =
      typedRelsXml({{"rId1", "image", "../media/image1.png", ""}, {"rId2", "chart", "../charts/chart1.xml", ""}});
  // Pictures are typed by their bytes: the signature is all the reader looks at.
  parts["xl/media/image1.png"] = std::string("\x89PNG\r\n\x1A\n", 8) + "rest of the picture";
  return parts;
}

TEST(XlsxReadFeaturesTruncated, EveryFeatureIsReadWhole) {
  const rapidjson::Document doc = importParts(fullWorkbook());
  const rapidjson::Value& sheet = firstSheet(doc);
  for (const char* key : {"hyperlinks", "autoFilter", "conditionalFormatting", "protection", "tables", "comments"}) {
    EXPECT_TRUE(sheet.HasMember(key)) << key;
  }
  // One record each for the cellIs, colorScale and dataBar rules; a rule lost in the uncut sheet
  // would show up here.
  EXPECT_EQ(sheet["conditionalFormatting"].Size(), 3u);
  for (const char* key : {"resources", "definedNames", "tovalsDrawings"}) EXPECT_TRUE(doc.HasMember(key)) << key;
  // The picture and the chart each give one drawing, listed under the sheet's id.
  EXPECT_EQ(doc["tovalsDrawings"]["workbook-book-xlsx"][doc["sheetOrder"][0].GetString()].Size(), 2u);
}

TEST(XlsxReadFeaturesTruncated, CutPartsNeverFailTheImport) {
  const Parts whole = fullWorkbook();
  // The untouched parts are compressed once; only the cut one is compressed again for each cut.
  std::vector<ZipEntry> entries;
  // The views point into the strings of `whole`, which stays alive and unchanged for the entire
  // test.
  for (const auto& [name, text] : whole) entries.push_back(compressZipEntry(name, std::string_view(text)));
  for (std::size_t index = 0; index < entries.size(); ++index) {
    const std::string& part = entries[index].name;
    // The picture is binary content rather than XML, so it is left out of the cutting.
    if (part == "xl/media/image1.png") continue;
    const std::string& text = whole.at(part);
    // A cut of 0 leaves an empty part, and the last cut lacks only the final byte. A part of 10
    // bytes is thus tried at lengths 0 to 9; the full length belongs to the test above.
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
      // Each cut starts from a fresh copy of the entries, so exactly one part is short at a time
      // and `part`, which refers into the original list, stays valid.
      std::vector<ZipEntry> cutEntries = entries;
      cutEntries[index] = compressZipEntry(part, std::string_view(text).substr(0, cut));
      try {
        const std::string json = importXlsx(assembleZip(cutEntries), "Book.xlsx");
        rapidjson::Document doc;
        doc.Parse(json.data(), json.size());
        // Only well-formed output is asked for here, not which features survived. The assertion
        // leaves the whole test at the first bad cut, and the message tells where it was.
        ASSERT_FALSE(doc.HasParseError()) << part << " cut at " << cut;
      } catch (const EngineError& e) {
        // Only the workbook part may end the import, once nothing of its sheet list is left.
        EXPECT_EQ(part, "xl/workbook.xml") << e.what();
      }
    }
  }
}

}  // namespace
}  // namespace tovals::readtest
