#pragma once
// The benchmark's Word document: one large table, paragraphs before and after it and small pictures
// among the paragraphs, packaged with the engine's own ZIP writer.
#include <cstdint>
#include <vector>

namespace tovals::bench {

struct DocumentShape {
    int rows = 0;        // table rows, the first a header row
    int columns = 0;     // at most 10: the cells are benchCell's first columns, as text
    int paragraphs = 0;  // half before the table, half after it
    int pictures = 0;    // each in a paragraph of its own, spread among the paragraphs on both sides
};

inline constexpr DocumentShape kBenchDocument{20000, 8, 2000, 20};
// One line and no table: what starting another program to read a document costs by itself.
inline constexpr DocumentShape kTinyDocument{0, 0, 1, 0};

struct BuiltDocument {
    std::vector<std::uint8_t> bytes;     // the .docx file
    std::uint64_t documentXmlBytes = 0;  // word/document.xml before compression
};

BuiltDocument buildBenchDocx(const DocumentShape& shape);

}  // namespace tovals::bench
