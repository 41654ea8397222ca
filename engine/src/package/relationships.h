#pragma once
// A relationships part (*.rels) of an Office package: every <Relationship> that has both an Id and a
// Target, attribute values with their entities decoded.
#include <string>
#include <string_view>
#include <vector>

namespace tovals {

struct Relationship {
  std::string id;
  std::string type;
  std::string target;
  std::string targetMode;
  bool external() const { return targetMode == "External"; }
};

std::vector<Relationship> parseRelationships(std::string_view xml);

const Relationship* findRelationship(const std::vector<Relationship>& rels, std::string_view id);
// The first relationship whose Type ends in "/" + kind ("worksheet", "styles", "theme", ...).
const Relationship* findRelationshipOfKind(const std::vector<Relationship>& rels, std::string_view kind);
// The last segment of a relationship type ("image", "officeDocument").
std::string_view relationshipKind(std::string_view type);

}  // namespace tovals
