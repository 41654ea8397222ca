#pragma once
// One pass over the main document part's text: tables, body lines and pictures in document order.
// The scan keeps no tree and recurses nowhere, so deep or unbalanced markup costs neither stack nor
// more than linear time; an element left open by a truncated part ends with the text.
#include <string>
#include <string_view>
#include <vector>

#include "docx/pictures.h"
#include "docx/tables.h"

namespace tovals::docxread {

struct DocumentContent {
  std::vector<DocxTable> tables;    // top-level tables that have rows
  std::vector<std::string> lines;   // paragraphs outside tables, non-empty
  std::vector<PictureRef> pictures;  // every outermost <w:drawing>, inside tables too
};

// Alternative content keeps only its first choice: the fallback repeats the same text and pictures
// in an older form, and reading both would give everything twice.
DocumentContent scanDocument(std::string_view xml);

}  // namespace tovals::docxread
