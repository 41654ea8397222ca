/*
 * Collects the prefixes bound to the WordprocessingML namespace and tests elements against them. A
 * tag must go through noteDeclarations before isWordElement, because it may declare the very
 * prefix it uses. Bindings gather over the whole scan: none is dropped when its element ends.
 */
#include "docx/word_namespace.h"

#include <algorithm>

namespace tovals::docxread {
namespace {

bool isWordNamespace(std::string_view uri) {
  return uri == "http://schemas.openxmlformats.org/wordprocessingml/2006/main" ||
         uri == "http://purl.oclc.org/ooxml/wordprocessingml/main";
}

std::string_view prefixOf(std::string_view qname) {
  const std::size_t colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view{} : qname.substr(0, colon);
}

}  // namespace

void noteDeclarations(WordPrefixes& prefixes, const XmlTag& tag) {
  // A plain text search spares parsing the attributes of tags that declare no namespace.
  if (tag.attrs.find("xmlns") == std::string_view::npos) return;
  for (const XmlAttr& attr : parseAttrs(tag.attrs)) {
    std::string_view prefix;
    if (attr.name == "xmlns") {
      // The default binding is kept as "", which is also what prefixOf gives for an unprefixed
      // name, so the two match in isWordElement.
      prefix = {};
    } else if (attr.name.starts_with("xmlns:")) {
      prefix = attr.name.substr(6);
    } else {
      continue;
    }
    if (!isWordNamespace(trimXmlSpace(attr.value))) continue;
    if (std::find(prefixes.bound.begin(), prefixes.bound.end(), prefix) == prefixes.bound.end()) {
      prefixes.bound.emplace_back(prefix);
    }
  }
}

bool isWordElement(const WordPrefixes& prefixes, const XmlTag& tag) {
  if (prefixes.bound.empty()) return true;
  const std::string_view prefix = prefixOf(tag.qname);
  for (const std::string& bound : prefixes.bound) {
    if (bound == prefix) return true;
  }
  return false;
}

}  // namespace tovals::docxread
