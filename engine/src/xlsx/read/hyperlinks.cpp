#include "xlsx/read/hyperlinks.h"

#include <optional>

#include "tovals/text/a1.h"

namespace tovals::xlsxread {
namespace {

bool containsHyperlink(std::string_view type) {
  static constexpr std::string_view kWord = "hyperlink";
  if (type.size() < kWord.size()) return false;
  for (std::size_t i = 0; i + kWord.size() <= type.size(); ++i) {
    std::size_t j = 0;
    while (j < kWord.size()) {
      char c = type[i + j];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != kWord[j]) break;
      ++j;
    }
    if (j == kWord.size()) return true;
  }
  return false;
}

// Producers are lax about the type, so an untyped relationship counts as a link too.
const Relationship* findLinkTarget(const std::vector<Relationship>& rels, std::string_view id) {
  for (std::size_t i = rels.size(); i-- > 0;) {
    const Relationship& rel = rels[i];
    if (rel.id == id && (rel.type.empty() || containsHyperlink(rel.type))) return &rel;
  }
  return nullptr;
}

}  // namespace

void writeHyperlinks(JsonWriter& out, const std::vector<XmlElement>& blocks, const std::vector<Relationship>& sheetRels) {
  bool any = false;
  std::vector<XmlAttr> attrs;
  for (const XmlElement& block : blocks) {
    if (block.empty()) continue;
    forEachChild(block.inner, [&](const XmlElement& link) {
      if (link.open.local != "hyperlink") return;
      parseAttrsInto(link.open.attrs, attrs);
      const std::string_view* refText = findAttr(attrs, "ref");
      if (!refText) return;
      // A range gives its first cell.
      std::string_view ref = trimXmlSpace(*refText);
      ref = ref.substr(0, ref.find(':'));
      const auto cell = parseCellA1(ref);
      if (!cell) return;

      std::string url;
      bool external = false;
      if (const std::string_view* rId = findPrefixedAttr(attrs, "id")) {
        const Relationship* rel = findLinkTarget(sheetRels, decodeXmlEntities(*rId));
        if (!rel || rel->target.empty()) return;
        url = rel->target;
        external = true;
      } else if (const std::string_view* location = findAttr(attrs, "location")) {
        url = decodeXmlEntities(*location);
      } else {
        return;
      }
      if (!any) {
        out.key("hyperlinks");
        out.beginArray();
        any = true;
      }
      out.beginObject();
      out.key("row");
      out.integer(cell->first);
      out.key("column");
      out.integer(cell->second);
      out.key("url");
      out.string(url);
      out.key("external");
      out.boolean(external);
      if (!external) {
        out.key("location");
        out.string(url);
      }
      if (const std::string_view* tooltip = findAttr(attrs, "tooltip"); tooltip && !tooltip->empty()) {
        out.key("tooltip");
        out.string(decodeXmlEntities(*tooltip));
      }
      out.endObject();
    });
  }
  if (any) out.endArray();
}

}  // namespace tovals::xlsxread
