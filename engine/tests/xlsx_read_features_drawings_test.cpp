// Drawings read from a sheet's drawing part: pictures with their media as data URLs, charts (their
// parts are read in xlsx_charts_test), anchors in pixels, shared media, and what is skipped; the media
// caps on their own.
#include <string>
#include <vector>

#include "tovals/package/zip_reader.h"
#include "xlsx/read/drawing_media.h"
#include "xlsx/read/package.h"
#include "xlsx_read_features_support.h"
#include "xlsx_write_test_support.h"

namespace tovals::readtest {
namespace {

using xlsxread::MediaCache;
using xlsxread::PartReader;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const std::string kPngUrl = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUg==";

const std::string kDrawingNs =
    R"( xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart")";

std::string point(const char* tag, int col, long long colOff, int row, long long rowOff) {
  return std::string("<xdr:") + tag + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>" + std::to_string(colOff) +
         "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" + std::to_string(rowOff) + "</xdr:rowOff></xdr:" +
         tag + ">";
}

std::string picture(const std::string& embed, const std::string& xfrm) {
  return R"(<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="Picture 1"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=")" +
         embed + R"("><a:extLst><a:ext uri="{x}"/></a:extLst></a:blip><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr>)" +
         xfrm + R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>)";
}

std::string chartFrame(const std::string& id) {
  return R"(<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="3" name="Chart 1"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>)"
         R"(<xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
         R"(<c:chart r:id=")" + id + R"("/></a:graphicData></a:graphic></xdr:graphicFrame>)";
}

std::string drawingXml(const std::string& anchors) { return "<xdr:wsDr" + kDrawingNs + ">" + anchors + "</xdr:wsDr>"; }

// One sheet whose drawing part is `drawing`, with media image1.png, and chart1.xml related.
Parts withDrawing(const std::string& drawing) {
  return oneSheet(R"(<sheetData/><drawing r:id="rId1"/>)",
                  {{kSheetRels, typedRelsXml({{"rId1", "drawing", "../drawings/drawing1.xml", ""}})},
                   {"xl/drawings/drawing1.xml", drawing},
                   {"xl/drawings/_rels/drawing1.xml.rels",
                    typedRelsXml({{"rId1", "image", "../media/image1.png", ""},
                                  {"rId2", "chart", "../charts/chart1.xml", ""},
                                  {"rId3", "image", "../media/gone.png", ""},
                                  {"rId4", "image", "https://example.com/x.png", "External"}})},
                   {"xl/media/image1.png", kPng}});
}

// The first sheet's drawing records; a null value when the workbook has none.
rapidjson::Document recordsOf(const Parts& parts) {
  const rapidjson::Document doc = importParts(parts);
  rapidjson::Document records;
  if (!doc.HasMember("tovalsDrawings")) return records;
  const auto& byWorkbook = doc["tovalsDrawings"];
  EXPECT_EQ(byWorkbook.MemberCount(), 1u);
  EXPECT_STREQ(byWorkbook.MemberBegin()->name.GetString(), doc["id"].GetString());
  const std::string sheetId = doc["sheetOrder"][0].GetString();
  records.CopyFrom(byWorkbook.MemberBegin()->value[sheetId.c_str()], records.GetAllocator());
  return records;
}

TEST(XlsxReadDrawings, TwoCellPicture) {
  const rapidjson::Document doc = importParts(withDrawing(drawingXml(
      R"(<xdr:twoCellAnchor editAs="oneCell">)" + point("from", 1, 95250, 1, 0) + point("to", 4, 0, 6, 47625) +
      picture("rId1", R"(<a:xfrm rot="5400000"><a:off x="95250" y="190500"/><a:ext cx="1905000" cy="952500"/></a:xfrm>)") +
      "<xdr:clientData/></xdr:twoCellAnchor>")));
  const std::string sheetId = doc["sheetOrder"][0].GetString();
  const auto& records = doc["tovalsDrawings"]["workbook-book-xlsx"][sheetId.c_str()];
  ASSERT_EQ(records.Size(), 1u);
  rapidjson::Document record;
  record.CopyFrom(records[0], record.GetAllocator());
  const std::string id = record["drawingId"].GetString();
  EXPECT_EQ(id.rfind("drw-1-", 0), 0u) << id;
  EXPECT_EQ(id.size(), 12u);
  EXPECT_EQ(sheetId, record["subUnitId"].GetString());
  record.EraseMember("drawingId");
  record.EraseMember("subUnitId");
  EXPECT_EQ(jsonText(record),
            R"({"drawingType":0,"imageSourceType":"BASE64","source":")" + kPngUrl + R"(","unitId":"workbook-book-xlsx",)"
            R"("column":1,"columnOffset":10,"row":1,"rowOffset":0,"width":200,"height":100,)"
            R"("sheetTransform":{"from":{"column":1,"columnOffset":10,"row":1,"rowOffset":0},"to":{"column":4,"columnOffset":0,"row":6,"rowOffset":5},)"
            R"("flipY":false,"flipX":false,"angle":90,"skewX":0,"skewY":0},)"
            R"("transform":{"left":10,"top":20,"width":200,"height":100,"flipY":false,"flipX":false,"angle":90,"skewX":0,"skewY":0}})");
}

TEST(XlsxReadDrawings, SizesAndAnchors) {
  struct Case {
    const char* name;
    std::string anchor;
    std::string expected;  // width, height, sheetTransform.to
  };
  const std::vector<Case> cases = {
      {"one-cell anchor: size from the picture, to derived from it",
       "<xdr:oneCellAnchor>" + point("from", 2, 0, 3, 0) + R"(<xdr:ext cx="914400" cy="457200"/>)" +
           picture("rId1", R"(<a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="457200"/></a:xfrm>)") + "<xdr:clientData/></xdr:oneCellAnchor>",
       R"(96 48 {"column":3,"columnOffset":0,"row":5,"rowOffset":0})"},
      {"one-cell anchor without a picture size takes the anchor's",
       "<xdr:oneCellAnchor>" + point("from", 0, 0, 0, 0) + R"(<xdr:ext cx="2857500" cy="1905000"/>)" + picture("rId1", "") +
           "<xdr:clientData/></xdr:oneCellAnchor>",
       R"(300 200 {"column":3,"columnOffset":0,"row":10,"rowOffset":0})"},
      {"two-cell anchor without sizes counts cells",
       "<xdr:twoCellAnchor>" + point("from", 1, 0, 1, 0) + point("to", 4, 0, 3, 0) + picture("rId1", "") + "<xdr:clientData/></xdr:twoCellAnchor>",
       R"(300 40 {"column":4,"columnOffset":0,"row":3,"rowOffset":0})"},
      {"unreadable anchor numbers count as 0",
       "<xdr:twoCellAnchor><xdr:from><xdr:col>x</xdr:col><xdr:row>2</xdr:row></xdr:from>" + picture("rId1", "") + "</xdr:twoCellAnchor>",
       R"(100 20 {"column":1,"columnOffset":0,"row":3,"rowOffset":0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const rapidjson::Document records = recordsOf(withDrawing(drawingXml(c.anchor)));
    ASSERT_TRUE(records.IsArray());
    const auto& r = records[0];
    EXPECT_EQ(jsonText(r["width"]) + " " + jsonText(r["height"]) + " " + jsonText(r["sheetTransform"]["to"]), c.expected);
  }
}

TEST(XlsxReadDrawings, CropsAreReadInPixelsOfTheBoxAndWrittenBack) {
  // A 200 x 100 box; the crop's sides are shares of the whole picture, which the box shows less of.
  struct Case {
    const char* name;
    std::string srcRect;
    std::string expected;  // the record's srcRect, "" for none
    std::string written;   // the written <a:srcRect>, "" for none
  };
  const std::vector<Case> cases = {
      {"the left half kept", R"(<a:srcRect r="50000"/>)", R"({"left":0,"top":0,"right":200,"bottom":0})", R"(<a:srcRect r="50000"/>)"},
      {"every side", R"(<a:srcRect l="25000" t="10000" r="25000" b="10000"/>)", R"({"left":100,"top":12.5,"right":100,"bottom":12.5})",
       R"(<a:srcRect l="25000" t="10000" r="25000" b="10000"/>)"},
      {"negative sides pad, which the grid cannot draw", R"(<a:srcRect l="-10000"/>)", "", ""},
      {"cuts that leave nothing", R"(<a:srcRect l="60000" r="50000"/>)", "", ""},
      {"no cut", "<a:srcRect/>", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pic = picture("rId1", R"(<a:xfrm><a:off x="0" y="0"/><a:ext cx="1905000" cy="952500"/></a:xfrm>)");
    pic.replace(pic.find("<a:stretch>"), 0, c.srcRect);
    const Parts parts = withDrawing(drawingXml("<xdr:twoCellAnchor>" + point("from", 1, 0, 1, 0) + point("to", 4, 0, 6, 0) + pic +
                                               "<xdr:clientData/></xdr:twoCellAnchor>"));
    const rapidjson::Document records = recordsOf(parts);
    ASSERT_TRUE(records.IsArray());
    EXPECT_EQ(records[0].HasMember("srcRect") ? jsonText(records[0]["srcRect"]) : "", c.expected);
    const std::string drawing = testing::partText(buildXlsx(jsonText(importParts(parts))), "xl/drawings/drawing1.xml");
    const std::size_t at = drawing.find("<a:srcRect");
    EXPECT_EQ(at == std::string::npos ? "" : drawing.substr(at, drawing.find("/>", at) + 2 - at), c.written) << drawing;
  }
}

TEST(XlsxReadDrawings, AnAspectLockIsKept) {
  for (const bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "locked" : "free");
    std::string pic = picture("rId1", R"(<a:xfrm><a:off x="0" y="0"/><a:ext cx="1905000" cy="952500"/></a:xfrm>)");
    if (locked) pic.replace(pic.find("<xdr:cNvPicPr/>"), 15, R"(<xdr:cNvPicPr><a:picLocks noGrp="1" noChangeAspect="1"/></xdr:cNvPicPr>)");
    const Parts parts = withDrawing(drawingXml("<xdr:oneCellAnchor>" + point("from", 1, 0, 1, 0) + R"(<xdr:ext cx="1905000" cy="952500"/>)" +
                                               pic + "<xdr:clientData/></xdr:oneCellAnchor>"));
    const rapidjson::Document records = recordsOf(parts);
    ASSERT_TRUE(records.IsArray());
    EXPECT_EQ(records[0].HasMember("lockAspectRatio"), locked);
    const std::string drawing = testing::partText(buildXlsx(jsonText(importParts(parts))), "xl/drawings/drawing1.xml");
    EXPECT_EQ(testing::contains(drawing, R"(<xdr:cNvPicPr><a:picLocks noChangeAspect="1"/></xdr:cNvPicPr>)"), locked) << drawing;
  }
}

TEST(XlsxReadDrawings, ChartsWithoutTheirPartAreEmptyBoxes) {
  const rapidjson::Document records = recordsOf(withDrawing(drawingXml(
      "<xdr:twoCellAnchor>" + point("from", 2, 0, 4, 0) + point("to", 9, 0, 20, 0) + chartFrame("rId2") +
      "<xdr:clientData/></xdr:twoCellAnchor><xdr:oneCellAnchor>" + point("from", 0, 0, 30, 0) + chartFrame("rId2") +
      "<xdr:clientData/></xdr:oneCellAnchor>")));
  ASSERT_TRUE(records.IsArray());
  ASSERT_EQ(records.Size(), 2u);
  for (const auto& r : records.GetArray()) {
    EXPECT_EQ(r["drawingType"].GetInt(), 1);
    EXPECT_STREQ(r["source"].GetString(), "");
    EXPECT_EQ(r["width"].GetDouble(), 480);
    EXPECT_EQ(r["height"].GetDouble(), 300);
  }
  EXPECT_EQ(jsonText(records[0]["chart"]),
            R"({"chartType":"bar","title":"","range":{"startRow":4,"endRow":20,"startColumn":2,"endColumn":9},"sheetName":""})");
  EXPECT_EQ(jsonText(records[1]["chart"]["range"]), R"({"startRow":30,"endRow":45,"startColumn":0,"endColumn":5})");
  EXPECT_EQ(jsonText(records[1]["sheetTransform"]["to"]), R"({"column":5,"columnOffset":0,"row":45,"rowOffset":0})");
}

TEST(XlsxReadDrawings, SkippedObjectsAndMissingMedia) {
  const std::string shape = R"(<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="4" name="Box"/></xdr:nvSpPr></xdr:sp>)";
  const std::string group = R"(<xdr:grpSp>)" + picture("rId1", "") + "</xdr:grpSp>";
  struct Case {
    const char* name;
    std::string anchors;
    std::string expectedIds;  // the k of each record, in order; "" = no drawings at all
  };
  const std::vector<Case> cases = {
      {"absolute anchors, shapes, groups and connectors",
       R"(<xdr:absoluteAnchor><xdr:pos x="0" y="0"/><xdr:ext cx="9525" cy="9525"/>)" + picture("rId1", "") + "</xdr:absoluteAnchor>" +
           "<xdr:twoCellAnchor>" + point("from", 0, 0, 0, 0) + shape + "</xdr:twoCellAnchor>" + "<xdr:twoCellAnchor>" +
           point("from", 0, 0, 0, 0) + group + "</xdr:twoCellAnchor><xdr:twoCellAnchor>" + point("from", 0, 0, 0, 0) +
           "<xdr:cxnSp/></xdr:twoCellAnchor>",
       ""},
      {"missing media, external media, unknown and absent ids and a picture without from still count",
       "<xdr:twoCellAnchor>" + point("from", 0, 0, 0, 0) + picture("rId3", "") + "</xdr:twoCellAnchor>" + "<xdr:twoCellAnchor>" +
           point("from", 0, 0, 0, 0) + picture("rId4", "") + "</xdr:twoCellAnchor>" + "<xdr:twoCellAnchor>" + point("from", 0, 0, 0, 0) +
           picture("rId9", "") + "</xdr:twoCellAnchor><xdr:twoCellAnchor>" + point("from", 0, 0, 0, 0) +
           R"(<xdr:pic><xdr:blipFill><a:blip/></xdr:blipFill></xdr:pic></xdr:twoCellAnchor><xdr:twoCellAnchor>)" + picture("rId1", "") +
           "</xdr:twoCellAnchor><xdr:twoCellAnchor>" + point("from", 0, 0, 0, 0) + chartFrame("rId7") + "</xdr:twoCellAnchor>" +
           "<xdr:twoCellAnchor>" + point("from", 0, 0, 0, 0) + picture("rId1", "") + "</xdr:twoCellAnchor>",
       "drw-7-"},
      {"a chart relationship that is missing", "<xdr:twoCellAnchor>" + point("from", 0, 0, 0, 0) + chartFrame("rId9") + "</xdr:twoCellAnchor>", ""},
      {"objects wrapped in alternate content, and prefix-free parts",
       R"(<mc:AlternateContent xmlns:mc="urn:mc"><mc:Choice Requires="a14"><xdr:twoCellAnchor>)" + point("from", 0, 0, 0, 0) + picture("rId1", "") +
           R"(</xdr:twoCellAnchor></mc:Choice><mc:Fallback/></mc:AlternateContent><xdr:twoCellAnchor>)" + point("from", 0, 0, 0, 0) +
           R"(<mc:AlternateContent xmlns:mc="urn:mc"><mc:Choice Requires="a14">)" + picture("rId1", "") +
           R"(</mc:Choice></mc:AlternateContent></xdr:twoCellAnchor><oneCellAnchor><from><col>1</col><row>1</row></from>)"
           R"(<pic><blipFill><blip xmlns:rel="urn:r" rel:embed="rId1"/></blipFill></pic></oneCellAnchor>)",
       "drw-1-drw-2-drw-3-"},
      {"a part that is not XML", "\x01\x02 garbage", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const rapidjson::Document records = recordsOf(withDrawing(drawingXml(c.anchors)));
    std::string ids;
    if (records.IsArray()) {
      for (const auto& r : records.GetArray()) ids += std::string(r["drawingId"].GetString()).substr(0, 6);
    }
    EXPECT_EQ(ids, c.expectedIds);
  }
  // No drawing part, or one the sheet's relationships do not reach.
  EXPECT_TRUE(recordsOf(oneSheet("<sheetData/>")).IsNull());
  Parts missing = withDrawing(drawingXml(""));
  missing.erase("xl/drawings/drawing1.xml");
  EXPECT_TRUE(recordsOf(missing).IsNull());
}

TEST(XlsxReadDrawings, MediaSharedAcrossAnchorsAndSheets) {
  const std::string anchor = "<xdr:twoCellAnchor>" + point("from", 0, 0, 0, 0) + picture("rId1", "") + "</xdr:twoCellAnchor>";
  Parts parts = {
      {"xl/workbook.xml", workbookXml(R"(<sheet name="One" sheetId="1" r:id="rId1"/><sheet name="Two" sheetId="2" r:id="rId2"/>)")},
      {"xl/_rels/workbook.xml.rels", relsXml({{"rId1", "worksheets/sheet1.xml"}, {"rId2", "worksheets/sheet2.xml"}})},
      {"xl/worksheets/sheet1.xml", worksheetXml(R"(<sheetData/><drawing r:id="rId1"/>)")},
      {"xl/worksheets/sheet2.xml", worksheetXml(R"(<sheetData/><drawing r:id="rId5"/>)")},
      {"xl/worksheets/_rels/sheet1.xml.rels", typedRelsXml({{"rId1", "drawing", "../drawings/drawing1.xml", ""}})},
      {"xl/worksheets/_rels/sheet2.xml.rels", typedRelsXml({{"rId5", "drawing", "/xl/drawings/drawing2.xml", ""}})},
      {"xl/drawings/drawing1.xml", drawingXml(anchor + anchor)},
      {"xl/drawings/drawing2.xml", drawingXml(anchor)},
      {"xl/drawings/_rels/drawing1.xml.rels", typedRelsXml({{"rId1", "image", "../media/image1.png", ""}})},
      {"xl/drawings/_rels/drawing2.xml.rels", typedRelsXml({{"rId1", "image", "/xl/media/image1.png", ""}})},
      {"xl/media/image1.png", kPng},
  };
  const rapidjson::Document doc = importParts(parts);
  const auto& bySheet = doc["tovalsDrawings"][doc["id"].GetString()];
  const auto& one = bySheet[doc["sheetOrder"][0].GetString()];
  const auto& two = bySheet[doc["sheetOrder"][1].GetString()];
  ASSERT_EQ(one.Size(), 2u);
  ASSERT_EQ(two.Size(), 1u);
  EXPECT_EQ(kPngUrl, one[0]["source"].GetString());
  EXPECT_EQ(kPngUrl, one[1]["source"].GetString());
  EXPECT_EQ(kPngUrl, two[0]["source"].GetString());
  EXPECT_STRNE(one[0]["drawingId"].GetString(), one[1]["drawingId"].GetString());
  EXPECT_STREQ(two[0]["subUnitId"].GetString(), doc["sheetOrder"][1].GetString());
}

TEST(XlsxReadDrawings, PicturesAreTypedByTheirBytes) {
  const std::string bmp = std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0", 14) + std::string(40, '\0');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.png", "data:image/bmp;base64,"},          // a bitmap named .png keeps its type
      {"b.bin", "data:image/bmp;base64,"},
      {"c.jpg", ""},                                // bytes that are no picture are left out
  };
  const std::vector<std::uint8_t> bytes = makeArchive({{"a.png", bmp}, {"b.bin", bmp}, {"c.jpg", "not a picture"}});
  const ZipArchive zip = openZip(bytes);
  const PartReader parts(zip);
  MediaCache media(parts, 1000, 100000);
  for (const auto& [path, prefix] : cases) {
    const std::string* url = media.dataUrl(path);
    if (prefix.empty()) {
      EXPECT_EQ(url, nullptr) << path;
    } else {
      ASSERT_NE(url, nullptr) << path;
      EXPECT_EQ(url->substr(0, prefix.size()), prefix) << path;
    }
  }
}

TEST(XlsxReadDrawings, MediaCacheCapsEachPictureAndTheWorkbook) {
  // PNG signatures padded to the sizes the caps are tested with.
  const auto png = [](std::size_t size, char fill) { return kPng + std::string(size - kPng.size(), fill); };
  const std::vector<std::uint8_t> bytes = makeArchive({{"a.png", png(99, 'a')},
                                                       {"b.png", png(99, 'b')},
                                                       {"c.png", png(300, 'c')},
                                                       {"empty.png", ""}});
  const ZipArchive zip = openZip(bytes);
  const PartReader parts(zip);
  const std::size_t urlSize = std::string("data:image/png;base64,").size() + 132;

  MediaCache media(parts, 200, 10 * urlSize);
  const std::string* a = media.dataUrl("a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->size(), urlSize);
  EXPECT_EQ(media.dataUrl("a.png"), a) << "a picture shown twice is encoded once";
  EXPECT_EQ(media.dataUrl("c.png"), nullptr) << "larger than one picture may be";
  EXPECT_EQ(media.dataUrl("empty.png"), nullptr);
  EXPECT_EQ(media.dataUrl("none.png"), nullptr);
  EXPECT_NE(media.dataUrl("b.png"), nullptr);

  // Every use counts against the workbook's budget, so repeats cannot multiply a picture without bound.
  MediaCache small(parts, 200, 2 * urlSize + 10);
  EXPECT_NE(small.dataUrl("a.png"), nullptr);
  EXPECT_NE(small.dataUrl("a.png"), nullptr);
  EXPECT_EQ(small.dataUrl("a.png"), nullptr);
  EXPECT_EQ(small.dataUrl("b.png"), nullptr);
}

}  // namespace
}  // namespace tovals::readtest
