/*
 * Finds the main document by trying its usual path first, and reads the package's root
 * relationships only when that path is absent.
 */
#include "docx/package.h"

#include "package/relationships.h"
#include "tovals/error.h"

namespace tovals::docxread {

std::optional<std::string> locateMainDocument(const ZipArchive& zip) {
  if (std::optional<std::string> usual = locatePart(zip, kMainDocumentPath)) return usual;
  const std::optional<std::string> rootRels = readTextPart(zip, "_rels/.rels");
  if (!rootRels) return std::nullopt;
  for (const Relationship& rel : parseRelationships(*rootRels)) {
    if (rel.external() || relationshipKind(rel.type) != "officeDocument") continue;
    // Root targets resolve against the empty folder. A target that is not in the archive lets the
    // search go on to the next relationship.
    if (std::optional<std::string> found = locatePart(zip, resolvePartPath("", rel.target))) return found;
  }
  return std::nullopt;
}

std::optional<std::string> readTextPart(const ZipArchive& zip, std::string_view path) {
  return readCappedPartText(zip, path, "importDocx");
}

}  // namespace tovals::docxread
