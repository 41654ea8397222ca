#pragma once
// Which element prefixes are WordprocessingML. Body elements are matched by local name, but only under
// a prefix bound to the WordprocessingML namespace (transitional or strict), so DrawingML's <a:p> and
// <a:t> inside pictures and shapes are never taken for paragraphs or text. A document that binds the
// namespace nowhere is read by local name alone.
#include <string>
#include <string_view>
#include <vector>

#include "text/xml_scan.h"

namespace tovals::docxread {

struct WordPrefixes {
  std::vector<std::string> bound;  // prefixes seen bound to the namespace ("" for a default binding)
};

// Records the namespace declarations of one start tag.
void noteDeclarations(WordPrefixes& prefixes, const XmlTag& tag);

bool isWordElement(const WordPrefixes& prefixes, const XmlTag& tag);

}  // namespace tovals::docxread
