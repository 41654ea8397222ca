/*
 * Walks the shared string table tag by tag and adds one SharedString per <si>, in document order,
 * because cells refer to entries by position. Plain entries take a short path, while entries that
 * may have runs go through extractSharedString, which calls readRun for each <r>. A rich entry
 * also gets plain text, joined from its runs, so readers that ignore formatting still have
 * something to use.
 */
#include "xlsx/read/shared_strings.h"

#include "text/xml_scan.h"
#include "xlsx/read/font_properties.h"

namespace tovals::xlsxread {
namespace {

// The text of the first <t> child of an element's content.
std::string firstText(std::string_view inner) {
  std::string text;
  forEachChild(inner, [&, found = false](const XmlElement& child) mutable {
    if (found || child.open.local != "t") return;
    found = true;
    appendXmlTextContent(text, child.inner);
  });
  unescapeOoxmlText(text);
  return text;
}

RichRun readRun(std::string_view runInner, const ThemeColors& theme) {
  RichRun run;
  bool textFound = false;
  forEachChild(runInner, [&](const XmlElement& child) {
    if (child.open.local == "t" && !textFound) {
      textFound = true;
      appendXmlTextContent(run.text, child.inner);
      unescapeOoxmlText(run.text);
    } else if (child.open.local == "rPr" && !run.hasRPr) {
      run.hasRPr = true;
      if (child.empty()) {
        run.rPr = std::string(child.open.attrs);
      } else {
        // A qualified name longer than the local one means the file uses a prefix, so
        // <x:rPr><x:b/></x:rPr> is stored as <rPr><b/></rPr>.
        const bool prefixed = child.open.qname.size() != child.open.local.size();
        run.rPr = "<rPr";
        run.rPr += child.open.attrs;
        run.rPr += '>';
        run.rPr += prefixed ? withoutElementPrefixes(child.inner) : std::string(child.inner);
        run.rPr += "</rPr>";
      }
      run.style = parseRPrAttrsToStyle(run.rPr, theme);
    }
  });
  return run;
}

}  // namespace

std::string withoutElementPrefixes(std::string_view xml) {
  std::string out;
  out.reserve(xml.size());
  std::size_t i = 0;
  while (i < xml.size()) {
    const char c = xml[i];
    out.push_back(c);
    ++i;
    if (c != '<') continue;
    if (i < xml.size() && xml[i] == '/') out.push_back(xml[i++]);
    std::size_t nameEnd = i;
    while (nameEnd < xml.size() && xml[nameEnd] != ' ' && xml[nameEnd] != '>' && xml[nameEnd] != '/' &&
           xml[nameEnd] != '\t' && xml[nameEnd] != '\n' && xml[nameEnd] != '\r') {
      ++nameEnd;
    }
    // The name ends at a space, slash or bracket, so attribute prefixes stay. For "</x:b>" the
    // name is "x:b", the colon is at 1, and i moves on by 2 to "b".
    const std::size_t colon = xml.substr(i, nameEnd - i).find(':');
    if (colon != std::string_view::npos) i += colon + 1;
  }
  return out;
}

SharedString extractSharedString(std::string_view siInner, const ThemeColors& theme) {
  SharedString entry;
  bool plainFound = false;
  forEachChild(siInner, [&](const XmlElement& child) {
    if (child.open.local == "r") {
      entry.rich = true;
      entry.runs.push_back(readRun(child.inner, theme));
    } else if (child.open.local == "t" && !plainFound) {
      plainFound = true;
      appendXmlTextContent(entry.plain, child.inner);
      unescapeOoxmlText(entry.plain);
    }
  });
  // Text from a direct <t> is dropped once runs exist: runs "ab" and "cd" give "abcd".
  if (entry.rich) {
    entry.plain.clear();
    for (const RichRun& run : entry.runs) entry.plain += run.text;
  }
  return entry;
}

std::vector<SharedString> parseSharedStrings(std::string_view xml, const ThemeColors& theme) {
  std::vector<SharedString> strings;
  std::size_t pos = 0;
  XmlTag tag;
  while (nextTag(xml, pos, tag)) {
    if (tag.kind == XmlTagKind::Close || tag.local != "si") continue;
    const XmlElement si = completeElement(xml, tag);
    if (si.empty()) {
      // An empty <si/> still takes a slot; without it all later indexes would shift by one.
      strings.emplace_back();
    } else if (si.inner.find('<') != std::string_view::npos && si.inner.find("<r") == std::string_view::npos &&
               si.inner.find(":r") == std::string_view::npos) {
      // The common plain entry, read without visiting children one by one.
      SharedString entry;
      // Phonetic "<rPh" or text such as "a:red" also fails the test above; that costs only time,
      // since extractSharedString reads the same first <t>.
      entry.plain = firstText(si.inner);
      strings.push_back(std::move(entry));
    } else {
      strings.push_back(extractSharedString(si.inner, theme));
    }
    pos = si.end;
  }
  return strings;
}

}  // namespace tovals::xlsxread
