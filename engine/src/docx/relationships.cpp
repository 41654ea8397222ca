/*
 * Reads relationship elements in one pass over the tags and copies their decoded attributes into
 * owned strings, so the results do not depend on the XML buffer's lifetime.
 */
#include "docx/relationships.h"

#include "text/xml_scan.h"

namespace tovals::docxread {

std::vector<Relationship> parseRelationships(std::string_view xml) {
  std::vector<Relationship> rels;
  std::vector<XmlAttr> attrs;
  std::size_t pos = 0;
  XmlTag tag;
  while (nextTag(xml, pos, tag)) {
    if (tag.kind == XmlTagKind::Close || tag.local != "Relationship") continue;
    attrs.clear();
    parseAttrsInto(tag.attrs, attrs);
    const std::string_view* id = findAttr(attrs, "Id");
    const std::string_view* target = findAttr(attrs, "Target");
    if (!id || !target) continue;
    Relationship rel;
    rel.id = decodeXmlEntities(*id);
    rel.target = decodeXmlEntities(*target);
    // A missing Type or TargetMode is no reason to skip the element: the type stays empty and the
    // relationship counts as internal.
    if (const std::string_view* type = findAttr(attrs, "Type")) rel.type = decodeXmlEntities(*type);
    if (const std::string_view* mode = findAttr(attrs, "TargetMode")) rel.external = *mode == "External";
    rels.push_back(std::move(rel));
  }
  return rels;
}

// The result is a view into `type` and lives only as long as that text; a type without a slash
// comes back whole.
std::string_view relationshipKind(std::string_view type) {
  const std::size_t slash = type.rfind('/');
  return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

}  // namespace tovals::docxread
