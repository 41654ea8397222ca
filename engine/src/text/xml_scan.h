#pragma once
// Scanning XML part text without building a tree: tags are pulled one at a time from a string_view.
// Elements are matched by local name, whatever namespace prefix the document gives them, so
// <c>, <x:c> and <main:c> are the same element (and <c> never matches <cols>).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovals {

// Replaces &lt; &gt; &quot; &apos; and then &amp;, so "&amp;lt;" becomes "&lt;" and is not decoded
// twice. Numeric references and the _xHHHH_ escapes stay as written.
std::string decodeXmlEntities(std::string_view text);
void appendDecodedXml(std::string& out, std::string_view text);
// Also decodes character references ("&#10;", "&#xE9;"): they are how many writers put line breaks
// and other characters into text, and leaving them as written would show the reference instead.

// The format's escape for characters XML cannot hold in string values: "_x000D_" is U+000D (UTF-16
// code units, surrogate pairs joined). Applied to the text of shared and inline strings.
void unescapeOoxmlText(std::string& text);

struct XmlAttr {
  std::string_view name;   // as written, prefix included ("r:id", "xml:space")
  std::string_view value;  // as written, entities not decoded
};

// Every name="value" (or 'value') pair of an element's attribute text, in order.
std::vector<XmlAttr> parseAttrs(std::string_view text);
void parseAttrsInto(std::string_view text, std::vector<XmlAttr>& out);
// The value of the last pair named exactly `name`; nullptr when absent.
const std::string_view* findAttr(const std::vector<XmlAttr>& attrs, std::string_view name);
// The value of the last pair whose local name is `local` and that carries a prefix ("r:id", "rel:id").
const std::string_view* findPrefixedAttr(const std::vector<XmlAttr>& attrs, std::string_view local);
// One attribute looked up straight from attribute text (for elements read once).
std::string_view attrValue(std::string_view attrText, std::string_view name, std::string_view fallback = {});
bool hasAttr(std::string_view attrText, std::string_view name);

enum class XmlTagKind { Open, Close, Empty };

struct XmlTag {
  XmlTagKind kind = XmlTagKind::Open;
  std::string_view qname;  // prefixed name as written
  std::string_view local;  // name after the last ':'
  std::string_view attrs;  // attribute text (open and empty tags)
  std::size_t begin = 0;   // offset of '<'
  std::size_t end = 0;     // offset just past '>'
};

// The next element tag at or after `pos`; comments, CDATA, declarations and processing
// instructions are stepped over. Returns false at the end of the text or at a truncated tag.
bool nextTag(std::string_view doc, std::size_t& pos, XmlTag& tag);

// An element found in a document: for the content form, `inner` is the text between the open tag
// and its matching close tag (to the end of the text when the close tag is missing).
struct XmlElement {
  XmlTag open;
  std::string_view inner;
  std::size_t end = 0;  // offset just past the element
  bool empty() const { return open.kind == XmlTagKind::Empty; }
};

// Completes an element whose open (or empty) tag was just read by nextTag.
XmlElement completeElement(std::string_view doc, const XmlTag& open);

// The first element with local name `local` at or after `pos` (any depth); false when none.
bool findElement(std::string_view doc, std::string_view local, XmlElement& out, std::size_t pos = 0);

// Calls `visit(element)` for every element with local name `local` at any depth, in document order,
// stepping past each one found.
template <typename Visit>
void forEachElement(std::string_view doc, std::string_view local, Visit&& visit) {
  std::size_t pos = 0;
  XmlElement element;
  while (findElement(doc, local, element, pos)) {
    visit(element);
    pos = element.end > pos ? element.end : pos + 1;
  }
}

// Calls `visit(element)` for each direct child element of `inner`, in order.
template <typename Visit>
void forEachChild(std::string_view inner, Visit&& visit) {
  std::size_t pos = 0;
  XmlTag tag;
  while (nextTag(inner, pos, tag)) {
    if (tag.kind == XmlTagKind::Close) continue;  // stray close tag
    XmlElement element = completeElement(inner, tag);
    visit(element);
    pos = element.end;
  }
}

// The text of an element's content: entities decoded, CDATA taken literally, comments and
// nested tags dropped.
std::string xmlTextContent(std::string_view inner);
void appendXmlTextContent(std::string& out, std::string_view inner);

// Accepts "1" and "true", the two spellings of an XML Schema true.
inline bool isXmlTrue(std::string_view value) { return value == "1" || value == "true"; }

std::string_view trimXmlSpace(std::string_view text);

}  // namespace tovals
