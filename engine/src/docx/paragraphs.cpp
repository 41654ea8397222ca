/*
 * Turns paragraph tags and text into finished lines: a depth counter makes nested paragraphs share
 * one text buffer and one picture flag, and the line is settled when the depth returns to zero.
 */
#include "docx/paragraphs.h"

#include "docx/paragraph_text.h"

namespace tovals::docxread {
namespace {

void endLine(ParagraphScan& scan) {
  if (!scan.hasDrawing) {
    std::string line = collapseWhiteSpace(scan.text);
    if (!line.empty()) scan.lines.push_back(std::move(line));
  }
  scan.text.clear();
  scan.hasDrawing = false;
}

}  // namespace

void openParagraph(ParagraphScan& scan) {
  if (scan.depth++ == 0) {
    scan.text.clear();
    scan.hasDrawing = false;
  }
}

void closeParagraph(ParagraphScan& scan) {
  if (scan.depth == 0) return;  // a stray end tag
  if (--scan.depth == 0) endLine(scan);
}

void finishParagraphs(ParagraphScan& scan) {
  if (scan.depth == 0) return;
  // However many levels are still open, they make one line, so the depth goes straight to zero.
  scan.depth = 0;
  endLine(scan);
}

std::string* openParagraphText(ParagraphScan& scan) { return scan.depth > 0 ? &scan.text : nullptr; }

void noteDrawing(ParagraphScan& scan) {
  if (scan.depth > 0) scan.hasDrawing = true;
}

}  // namespace tovals::docxread
