#pragma once
// Paragraphs outside tables, collected as the scan meets their tags: each gives one line of the
// "_Text" sheet, its runs' text with white space collapsed. A paragraph holding a picture gives no
// line, nor does one whose text is empty. Paragraphs nested in a paragraph (text boxes) belong to it.
#include <string>
#include <vector>

namespace tovals::docxread {

struct ParagraphScan {
  std::vector<std::string> lines;
  int depth = 0;
  std::string text;  // the open paragraph's runs, as written
  bool hasDrawing = false;
};

void openParagraph(ParagraphScan& scan);
void closeParagraph(ParagraphScan& scan);
// Ends a paragraph left open by a truncated document, so its text is not lost.
void finishParagraphs(ParagraphScan& scan);

// The open paragraph's text; nullptr outside a paragraph.
std::string* openParagraphText(ParagraphScan& scan);
void noteDrawing(ParagraphScan& scan);

}  // namespace tovals::docxread
