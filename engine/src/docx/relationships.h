#pragma once
// Relationship parts (*.rels) of the Word archive.
#include <string>
#include <string_view>
#include <vector>

namespace tovals::docxread {

struct Relationship {
  std::string id;
  std::string type;
  std::string target;  // entities decoded
  bool external = false;
};

// Every <Relationship> element that has both an Id and a Target, in document order.
std::vector<Relationship> parseRelationships(std::string_view xml);

// The last segment of a relationship type ("image", "officeDocument").
std::string_view relationshipKind(std::string_view type);

}  // namespace tovals::docxread
