/*
 * Writes a Word document as XML text and packs it with its relationships, content types and
 * generated images into a .docx. buildBenchDocx produces the parts in memory first and then passes
 * views of them to buildZip. Inside documentXml, text and pictures go on both sides of one table
 * whose values come from benchCell. The parts refer to each other by name: picture N uses the id
 * rIdImageN, which documentRelationships maps to media/imageN.png, and the archive entry has to
 * carry that same number.
 */
#include "bench_document.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "bench_png.h"
#include "bench_workbook.h"
#include "tovals/error.h"
#include "tovals/package/zip_writer.h"
#include "tovals/text/number_text.h"

namespace tovals::bench {
namespace {

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
// A twip is a twentieth of a point, 1440 to the inch, so a column is five sixths of an inch wide.
constexpr int kColumnTwips = 1200;
constexpr int kPictureEmu = 914400;  // one inch

// Enough for text between tags. Quotes pass through unchanged, so the result does not belong in an
// attribute value.
void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
}

// benchCell fills the caller's cell, and its kind decides which member is read. Text is escaped; a
// number's digits need no escaping.
void appendCellText(std::string& out, int row, int column, BenchCell& cell) {
    benchCell(row, column, cell);
    if (cell.kind == CellKind::Text) appendEscaped(out, cell.text);
    else appendNumber(out, cell.number);
}

void appendTable(std::string& out, const DocumentShape& shape) {
    out += R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblLook w:val="04A0"/></w:tblPr><w:tblGrid>)";
    // The grid gives one width per column, and the cells below repeat the same width in tcW.
    for (int c = 0; c < shape.columns; ++c) out += R"(<w:gridCol w:w=")" + std::to_string(kColumnTwips) + R"("/>)";
    out += "</w:tblGrid>";
    // One cell serves the whole table, so its text storage can be reused from call to call.
    BenchCell cell;
    for (int row = 0; row < shape.rows; ++row) {
        // Row 0 is marked as a header row, which Word repeats at the top of each page the table
        // reaches; its runs are also bold.
        out += row == 0 ? R"(<w:tr><w:trPr><w:tblHeader/></w:trPr>)" : "<w:tr>";
        for (int column = 0; column < shape.columns; ++column) {
            out += R"(<w:tc><w:tcPr><w:tcW w:w=")" + std::to_string(kColumnTwips) + R"(" w:type="dxa"/></w:tcPr><w:p><w:r>)";
            if (row == 0) out += "<w:rPr><w:b/></w:rPr>";
            out += "<w:t>";
            appendCellText(out, row, column, cell);
            out += "</w:t></w:r></w:p></w:tc>";
        }
        out += "</w:tr>";
    }
    out += "</w:tbl>";
}

// Two runs, the first bold, with an entity and runs of spaces the reader has to fold.
void appendParagraph(std::string& out, int index) {
    // Index 0 becomes "Section 1", and the index runs on across the table, so numbers do not
    // restart in the second half.
    const std::string number = std::to_string(index + 1);
    out += R"(<w:p><w:pPr><w:spacing w:after="120"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>Section )";
    out += number;
    out += R"(.</w:t></w:r><w:r><w:t xml:space="preserve"> Results for region )";
    out += number;
    out += R"( &amp; its neighbours were   reviewed; totals agree with the ledger and the notes below explain the few differences.</w:t></w:r></w:p>)";
}

void appendPicture(std::string& out, int index) {
    // Numbered from 1 like documentRelationships. A different base here would leave one picture
    // pointing at a missing relationship.
    const std::string id = std::to_string(index + 1);
    // Used for both the layout extent and the shape's own size, so the picture is square and not
    // scaled twice.
    const std::string size = std::to_string(kPictureEmu);
    out += R"(<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx=")" + size +
           R"(" cy=")" + size + R"("/><wp:docPr id=")" + id + R"(" name="Picture )" + id +
           R"("/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr id=")" +
           id + R"(" name="image)" + id + R"(.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rIdImage)" + id +
           R"("/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx=")" +
           size + R"(" cy=")" + size +
           R"("/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";
}

// Paragraphs [first, last) with pictures [firstPicture, lastPicture) spread evenly among them.
void appendBodyText(std::string& out, int first, int last, int firstPicture, int lastPicture) {
    const int paragraphs = last - first;
    const int pictures = lastPicture - firstPicture;
    int picture = firstPicture;
    for (int p = first; p < last; ++p) {
        appendParagraph(out, p);
        // How many pictures should be out after this paragraph. With 1000 paragraphs and 10
        // pictures it turns 1 at the 100th paragraph and 10 at the last. The product is taken in
        // long long and divided last, so nothing is lost to early rounding. Without paragraphs the
        // loop does not run, and the final while places the pictures.
        const int due = paragraphs > 0 ? static_cast<int>(static_cast<long long>(p - first + 1) * pictures / paragraphs) : 0;
        while (picture < firstPicture + due) appendPicture(out, picture++);
    }
    while (picture < lastPicture) appendPicture(out, picture++);
}

std::string documentXml(const DocumentShape& shape) {
    std::string out;
    // Roughly 110 bytes a cell and 300 a paragraph, to limit regrowth while appending. The casts
    // come before the multiplication so that large shapes do not overflow int.
    out.reserve(static_cast<std::size_t>(shape.rows) * static_cast<std::size_t>(shape.columns) * 110 +
                static_cast<std::size_t>(shape.paragraphs) * 300 + 4096);
    out += kDeclaration;
    out += R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
           R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
           R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
           R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>)";
    // Integer halves: an odd paragraph or picture falls to the second part. A document of one
    // paragraph has an empty first part.
    const int halfText = shape.paragraphs / 2;
    const int halfPictures = shape.pictures / 2;
    appendBodyText(out, 0, halfText, 0, halfPictures);
    // With no rows or no columns the table is left out altogether rather than written empty.
    if (shape.rows > 0 && shape.columns > 0) appendTable(out, shape);
    appendBodyText(out, halfText, shape.paragraphs, halfPictures, shape.pictures);
    // An A4 page in twips with one-inch margins. In a Word body, the final section properties come
    // after all the content.
    out += R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr></w:body></w:document>)";
    return out;
}

// Targets are relative to the word folder, so media/image1.png means word/media/image1.png. With
// no pictures the list is valid but empty.
std::string documentRelationships(int pictures) {
    std::string out(kDeclaration);
    out += R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (int i = 1; i <= pictures; ++i) {
        const std::string id = std::to_string(i);
        out += R"(<Relationship Id="rIdImage)" + id +
               R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image)" +
               id + R"(.png"/>)";
    }
    out += "</Relationships>";
    return out;
}

// The package's entry point: a reader follows this officeDocument relationship to find the main
// part.
std::string packageRelationships() {
    std::string out(kDeclaration);
    out += R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
           R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
           "</Relationships>";
    return out;
}

// Defaults go by file extension. The override is needed because word/document.xml would otherwise
// count as plain application/xml.
std::string contentTypes() {
    std::string out(kDeclaration);
    out += R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
           R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
           R"(<Default Extension="xml" ContentType="application/xml"/>)"
           R"(<Default Extension="png" ContentType="image/png"/>)"
           R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
           "</Types>";
    return out;
}

// Returns a view and copies nothing, so the text must outlive the span.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

BuiltDocument buildBenchDocx(const DocumentShape& shape) {
    // Checked before any part is built, so a refused shape costs no work.
    if (shape.columns > 10) throw EngineError("the benchmark document has at most 10 columns");
    // The parts are kept in named locals because bytesOf borrows from them; a temporary passed
    // straight to it would be gone before buildZip reads it.
    const std::string types = contentTypes();
    const std::string rootRelationships = packageRelationships();
    const std::string document = documentXml(shape);
    const std::string relationships = documentRelationships(shape.pictures);
    std::vector<std::vector<std::uint8_t>> images;
    // The second argument differs from picture to picture, starting at 100.
    for (int i = 0; i < shape.pictures; ++i) images.push_back(makePng(32, static_cast<std::uint32_t>(100 + i)));

    std::vector<ZipSource> sources = {{"[Content_Types].xml", bytesOf(types)},
                                      {"_rels/.rels", bytesOf(rootRelationships)},
                                      {"word/document.xml", bytesOf(document)},
                                      {"word/_rels/document.xml.rels", bytesOf(relationships)}};
    // Runs after images is complete, and the number in the name is i + 1 to match the relationship
    // targets.
    for (int i = 0; i < shape.pictures; ++i) {
        sources.push_back({"word/media/image" + std::to_string(i + 1) + ".png", images[static_cast<std::size_t>(i)]});
    }
    return {buildZip(sources), document.size()};
}

}  // namespace tovals::bench
