/*
 * Reads the links of a package part into a list in document order and looks them up by id or by
 * the last segment of their type. Both lookups scan the list and return a pointer into it, which
 * holds only while the vector is unchanged, or null when nothing matches.
 */
#include "package/relationships.h"

#include "text/xml_scan.h"

namespace tovals {

std::vector<Relationship> parseRelationships(std::string_view xml) {
  std::vector<Relationship> rels;
  // Declared outside the callback so that one vector serves every element.
  std::vector<XmlAttr> attrs;
  forEachElement(xml, "Relationship", [&](const XmlElement& element) {
    parseAttrsInto(element.open.attrs, attrs);
    const std::string_view* id = findAttr(attrs, "Id");
    const std::string_view* target = findAttr(attrs, "Target");
    if (!id || !target) return;
    Relationship rel;
    rel.id = decodeXmlEntities(*id);
    rel.target = decodeXmlEntities(*target);
    // Type and TargetMode are optional; a missing one leaves an empty string, so external() is
    // then false.
    if (const std::string_view* type = findAttr(attrs, "Type")) rel.type = decodeXmlEntities(*type);
    if (const std::string_view* mode = findAttr(attrs, "TargetMode")) rel.targetMode = decodeXmlEntities(*mode);
    rels.push_back(std::move(rel));
  });
  return rels;
}

const Relationship* findRelationship(const std::vector<Relationship>& rels, std::string_view id) {
  // A repeated Id keeps its last Target, as a map filled in document order would.
  for (std::size_t i = rels.size(); i-- > 0;) {
    if (rels[i].id == id) return &rels[i];
  }
  return nullptr;
}

std::string_view relationshipKind(std::string_view type) {
  const std::size_t slash = type.rfind('/');
  // A type without a slash is its own kind.
  return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

const Relationship* findRelationshipOfKind(const std::vector<Relationship>& rels, std::string_view kind) {
  for (const Relationship& rel : rels) {
    if (relationshipKind(rel.type) == kind) return &rel;
  }
  return nullptr;
}

}  // namespace tovals
