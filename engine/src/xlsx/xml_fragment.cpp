/*
 * Decides whether a kept piece of XML can be placed in a part unchanged; a piece that fails is
 * refused, not repaired. isSelfContained does the general checks with a tag scan and a stack of
 * open elements. The other two functions call it first and then add the rule for their own kind of
 * piece.
 */
#include "xlsx/xml_fragment.h"

#include <iterator>
#include <string>
#include <vector>

#include "text/xml_scan.h"

namespace tovals::xlsxfragment {
namespace {

bool isEntityAt(std::string_view text, std::size_t at) {
  const std::size_t end = text.find(';', at);
  // `at` is the ampersand. The limit leaves nine characters for the name, enough for "#x10FFFF".
  if (end == std::string_view::npos || end - at > 10) return false;
  const std::string_view name = text.substr(at + 1, end - at - 1);
  if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") return true;
  if (name.size() < 2 || name[0] != '#') return false;
  const bool hex = name[1] == 'x';
  // Refuses "&#x;", which has no digits.
  if (hex && name.size() < 3) return false;
  for (std::size_t i = hex ? 2 : 1; i < name.size(); ++i) {
    const char c = name[i];
    const bool digit = c >= '0' && c <= '9';
    const bool hexLetter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && !(hex && hexLetter)) return false;
  }
  return true;
}

}  // namespace

bool isSelfContained(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  for (std::size_t i = text.find('&'); i != std::string_view::npos; i = text.find('&', i + 1)) {
    if (!isEntityAt(text, i)) return false;
  }
  // Declarations, processing instructions and CDATA are stepped over by the scan; refuse them here.
  if (text.find("<!") != std::string_view::npos || text.find("<?") != std::string_view::npos) return false;
  std::size_t pos = 0;
  XmlTag tag;
  std::vector<std::string_view> open;
  std::size_t tags = 0;
  std::size_t lastEnd = 0;
  while (nextTag(text, pos, tag)) {
    ++tags;
    // A stray angle bracket between two tags means that the scan stepped over something it did not
    // take for a tag.
    if (text.substr(lastEnd, tag.begin - lastEnd).find_first_of("<>") != std::string_view::npos) return false;
    lastEnd = tag.end;
    // The prefix keeps its colon: "x14:cfRule" gives "x14:", hence the candidate's size plus one
    // below.
    const std::string_view prefix = tag.qname.substr(0, tag.qname.size() - tag.local.size());
    bool allowed = false;
    for (std::string_view candidate : prefixes) {
      allowed = allowed || (candidate.empty() ? prefix.empty() : prefix.size() == candidate.size() + 1 &&
                                                                       prefix.substr(0, candidate.size()) == candidate);
    }
    if (!allowed) return false;
    // A plain substring search, so an attribute value containing "xmlns" is refused as well.
    if (tag.attrs.find("xmlns") != std::string_view::npos) return false;
    for (const XmlAttr& attr : parseAttrs(tag.attrs)) {
      if (attr.name.find(':') != std::string_view::npos) return false;
      if (attr.value.find('<') != std::string_view::npos) return false;
    }
    // Self-closing tags match neither branch and leave the stack as it is.
    if (tag.kind == XmlTagKind::Open) {
      open.push_back(tag.qname);
    } else if (tag.kind == XmlTagKind::Close) {
      if (open.empty() || open.back() != tag.qname) return false;
      open.pop_back();
    }
  }
  if (text.substr(lastEnd).find_first_of("<>") != std::string_view::npos) return false;
  // Text without a tag passes only when it is empty or white space.
  return open.empty() && (tags > 0 || trimXmlSpace(text).empty());
}

bool isWritableDxfContent(std::string_view inner) {
  static constexpr std::string_view kOrder[] = {"font", "numFmt", "fill", "alignment", "protection", "border", "extLst"};
  if (!isSelfContained(inner, {""})) return false;
  std::size_t next = 0;
  bool ordered = true;
  forEachChild(inner, [&](const XmlElement& child) {
    // The search starts after the last match, which refuses both wrong order and repeats. After
    // "fill" (index 2) `next` is 3, so a following "font" or second "fill" is not found; skipped
    // names are allowed.
    std::size_t at = next;
    while (at < std::size(kOrder) && kOrder[at] != child.open.local) ++at;
    if (at == std::size(kOrder)) ordered = false;
    else next = at + 1;
  });
  return ordered;
}

bool isWritableExtensionRule(std::string_view element) {
  if (!isSelfContained(element, {"x14", "xm"})) return false;
  std::size_t pos = 0;
  XmlTag tag;
  // Empty text passes the first check, so finding a tag is required here.
  return nextTag(element, pos, tag) && tag.qname == "x14:cfRule";
}

}  // namespace tovals::xlsxfragment
