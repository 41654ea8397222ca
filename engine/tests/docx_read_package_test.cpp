// Bad Word files: a clear error for what cannot be read, the readable rest for what can, and never a
// crash, a hang or memory out of proportion to the file.
#include <cstring>
#include <random>

#include "docx_test_support.h"
#include "tovals/error.h"

namespace tovals::docxtest {
namespace {

std::string importError(const std::vector<std::uint8_t>& bytes) {
  try {
    importDocx(bytes, "Bad.docx");
  } catch (const EngineError& e) {
    return e.what();
  }
  return "(no error)";
}

// Overwrites the uncompressed size the central directory records for `name`.
void claimSize(std::vector<std::uint8_t>& archive, const std::string& name, std::uint32_t size) {
  const std::uint8_t signature[4] = {0x50, 0x4B, 0x01, 0x02};
  for (std::size_t pos = 0; pos + 46 + name.size() <= archive.size(); ++pos) {
    if (std::memcmp(&archive[pos], signature, 4) != 0) continue;
    const std::size_t nameLength = archive[pos + 28] | (archive[pos + 29] << 8);
    if (nameLength != name.size() || std::memcmp(&archive[pos + 46], name.data(), name.size()) != 0) continue;
    for (int i = 0; i < 4; ++i) archive[pos + 24 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return;
  }
  FAIL() << name << " not in the central directory";
}

TEST(DocxReadPackage, AnArchiveWithoutTheMainDocumentFails) {
  EXPECT_EQ(importError(makeArchive({{"word/styles.xml", "<w:styles/>"}})), "importDocx: missing word/document.xml");
  // A root relationship to a part that is not there changes nothing.
  EXPECT_EQ(importError(makeArchive({{"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" "
                                                     "Type=\"x/officeDocument\" Target=\"word/main.xml\"/></Relationships>"}})),
            "importDocx: missing word/document.xml");
}

TEST(DocxReadPackage, TheMainDocumentIsFoundThroughTheRootRelationship) {
  const auto doc = importParts(
      {{"_rels/.rels",
        "<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"/doc/main.xml\"/></Relationships>"},
       {"doc/main.xml", documentXml(para("moved") + picture("rIdImg"))},
       {"doc/_rels/main.xml.rels", imageRels({{"rIdImg", "pics/a.gif"}})},
       {"doc/pics/a.gif", "GIF89a"}});
  EXPECT_EQ(grid(sheetAt(doc, 0)), (Grid{{"moved"}}));
  EXPECT_TRUE(doc.HasMember("tovalsDrawings"));
}

TEST(DocxReadPackage, BytesThatAreNoArchiveFailWithTheArchiveReadersMessage) {
  for (const std::string& bytes : {std::string(), std::string("just some text, not a zip archive at all"),
                                  std::string("PK\x03\x04") + std::string(100, '\0')}) {
    const std::string error = importError(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_NE(error.find("not a ZIP archive"), std::string::npos) << error;
  }
}

TEST(DocxReadPackage, TruncatedArchivesFailCleanly) {
  const std::vector<std::uint8_t> whole =
      makeArchive({{"word/document.xml", documentXml(table({{"a", "b"}, {"c"}}) + para("text"))},
                   {"word/_rels/document.xml.rels", imageRels({{"rId1", "media/a.png"}})},
                   {"word/media/a.png", std::string(3000, 'p')}});
  for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
    const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_NE(importError(part), "(no error)") << cut;
  }
}

TEST(DocxReadPackage, ACorruptMainDocumentFailsWithTheEntrysName) {
  std::vector<std::uint8_t> archive = makeArchive({{"word/document.xml", documentXml(para(std::string(500, 'x')))}});
  archive[60] ^= 0x21;  // inside the document's compressed data
  const std::string error = importError(archive);
  EXPECT_NE(error.find("word/document.xml"), std::string::npos) << error;
}

TEST(DocxReadPackage, AnOversizedMainDocumentIsRefusedBeforeInflating) {
  std::vector<std::uint8_t> archive = makeArchive({{"word/document.xml", documentXml(para("x"))}});
  claimSize(archive, "word/document.xml", 0xFFFFFF00u);
  const std::string error = importError(archive);
  EXPECT_NE(error.find("word/document.xml is larger than"), std::string::npos) << error;
}

TEST(DocxReadPackage, AnOversizedPictureIsLeftOut) {
  std::vector<std::uint8_t> archive = makeArchive({{"word/document.xml", documentXml(para("x") + picture("rId1"))},
                                                   {"word/_rels/document.xml.rels", imageRels({{"rId1", "media/a.png"}})},
                                                   {"word/media/a.png", std::string(100, 'p')}});
  claimSize(archive, "word/media/a.png", 0xFFFFFF00u);
  const auto doc = parseJson(importDocx(archive, "Doc.docx"));
  EXPECT_EQ(grid(sheetAt(doc, 0)), (Grid{{"x"}}));
  EXPECT_FALSE(doc.HasMember("tovalsDrawings"));
}

TEST(DocxReadPackage, TablesThatWouldFillTooManyCellsAreRefused) {
  // One row of 2,000 cells widens 6,000 empty rows: a few kilobytes asking for 12 million cells.
  std::string wide = "<w:tbl><w:tr>";
  for (int i = 0; i < 2000; ++i) wide += "<w:tc/>";
  wide += "</w:tr>";
  for (int i = 0; i < 6000; ++i) wide += "<w:tr/>";
  wide += "</w:tbl>";
  const std::string error = importError(makeArchive({{"word/document.xml", documentXml(wide)}}));
  EXPECT_NE(error.find("too large to open as a workbook"), std::string::npos) << error;
}

TEST(DocxReadPackage, MalformedMarkupImportsWhatItCan) {
  const struct {
    const char* what;
    std::string xml;
    Grid firstSheet;
  } cases[] = {
      {"truncated inside a tag", documentXml(para("kept")).substr(0, documentXml(para("kept")).size() - 30) + "<w:p><w:r><w:t", {{"kept"}}},
      {"unclosed text", "<w:document><w:body><w:p><w:r><w:t>open text", {{"open text"}}},
      {"unclosed table", "<w:document><w:body><w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell", {{"cell"}}},
      {"stray end tags", "</w:tbl></w:tr></w:tc></w:p></w:drawing><w:p><w:r><w:t>after</w:t></w:r></w:p></w:p></w:tbl>", {{"after"}}},
      {"cell outside a row", "<w:tbl><w:tc><w:p><w:r><w:t>loose</w:t></w:r></w:p></w:tc></w:tbl>", {{"loose"}}},
      {"unclosed fallback", "<w:p><w:r><w:t>before</w:t></w:r></w:p><mc:Fallback><w:p><w:r><w:t>gone", {{"before"}}},
      {"comments and CDATA", "<w:p><!-- <w:t>no</w:t> --><w:r><w:t>a<![CDATA[<b>]]>c</w:t></w:r></w:p>", {{"a<b>c"}}},
      {"not XML at all", "\x01\x02 plain < text > & more", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto doc = importParts({{"word/document.xml", c.xml}});
    if (c.firstSheet.empty()) {
      EXPECT_EQ(doc["sheetOrder"].Size(), 0u);
    } else {
      ASSERT_GE(doc["sheetOrder"].Size(), 1u);
      EXPECT_EQ(grid(sheetAt(doc, 0)), c.firstSheet);
    }
  }
}

TEST(DocxReadPackage, RandomMutationsOfTheDocumentNeverCrash) {
  const std::string seed = documentXml(para("intro") + table({{"A", "B"}, {"C"}}) + picture("rId1") +
                                       "<w:p><w:r><mc:AlternateContent><mc:Choice><w:t>c</w:t></mc:Choice>"
                                       "<mc:Fallback><w:t>f</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>");
  const Parts base = {{"word/_rels/document.xml.rels", imageRels({{"rId1", "media/a.png"}})}, {"word/media/a.png", "png"}};
  std::mt19937 random(42);
  for (int round = 0; round < 400; ++round) {
    std::string xml = seed;
    for (int edits = 1 + static_cast<int>(random() % 8); edits > 0; --edits) {
      const std::size_t at = random() % xml.size();
      switch (random() % 3) {
        case 0: xml.erase(at, 1 + random() % 12); break;
        case 1: xml.insert(at, std::string(1, "<>/\"=&:wtpbl"[random() % 12])); break;
        default: xml.insert(at, xml.substr(random() % xml.size(), random() % 40)); break;
      }
      if (xml.empty()) xml = "<";
    }
    Parts parts = base;
    parts["word/document.xml"] = xml;
    const std::string json = importDocx(makeArchive(parts), "Fuzz.docx");
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    ASSERT_FALSE(doc.HasParseError()) << xml;
  }
}

}  // namespace
}  // namespace tovals::docxtest
