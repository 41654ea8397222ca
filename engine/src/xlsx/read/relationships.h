#pragma once
// A relationships part (*.rels): every <Relationship> that has both an Id and a Target.
#include <string>
#include <string_view>
#include <vector>

namespace tovals::xlsxread {

struct Relationship {
  std::string id;
  std::string type;
  std::string target;
  std::string targetMode;
};

std::vector<Relationship> parseRelationships(std::string_view xml);

const Relationship* findRelationship(const std::vector<Relationship>& rels, std::string_view id);
// The first relationship whose Type ends in "/" + kind ("worksheet", "styles", "theme", ...).
const Relationship* findRelationshipOfKind(const std::vector<Relationship>& rels, std::string_view kind);
std::string_view relationshipKind(std::string_view type);

// "xl/worksheets/sheet1.xml" -> "xl/worksheets/_rels/sheet1.xml.rels".
std::string relationshipsPathFor(std::string_view partPath);

}  // namespace tovals::xlsxread
