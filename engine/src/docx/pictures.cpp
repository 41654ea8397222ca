/*
 * Turns a relationship id into a data URL. readImageRelationships maps ids to archive paths and
 * sets the byte budget; pictureDataUrl then loads an id's media on the first request and remembers
 * the outcome. The MediaLibrary carries both the cache and the remaining budget, so earlier
 * pictures reduce what later ones may use.
 */
#include "docx/pictures.h"

#include <vector>

#include "docx/package.h"
#include "package/image_types.h"
#include "package/relationships.h"
#include "text/base64.h"
#include "tovals/error.h"

namespace tovals::docxread {

MediaLibrary readImageRelationships(std::string_view relsXml, std::string_view documentFolder) {
  MediaLibrary media;
  media.bytesLeft = maxPartSize();
  for (const Relationship& rel : parseRelationships(relsXml)) {
    if (rel.external() || !rel.type.ends_with("/image")) continue;
    media.imagePaths.insert_or_assign(rel.id, resolvePartPath(documentFolder, rel.target));
  }
  return media;
}

namespace {

std::optional<std::string> readDataUrl(MediaLibrary& media, const ZipArchive& zip, const std::string& path) {
  const std::optional<std::string> name = locatePart(zip, path);
  if (!name) return std::nullopt;
  const ZipEntryInfo* entry = findZipEntry(zip, *name);
  // Compared before reading, so a picture over the budget is not inflated at all.
  if (entry->size > media.bytesLeft) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = readZipEntry(zip, *entry);
  } catch (const EngineError&) {
    return std::nullopt;  // a corrupt picture costs the picture, not the document
  }
  // Charged before the type check, so bytes that turn out to be no known picture still use up
  // budget.
  media.bytesLeft -= bytes.size();
  // Typed by the bytes, whatever the name says; bytes that are no known picture are left out.
  const std::optional<ImageType> type = imageTypeOf(bytes);
  if (!type) return std::nullopt;
  std::string url = "data:";
  url += type->mime;
  url += ";base64,";
  // Base64 gives four characters for each started group of three bytes: 10 bytes need (10 + 2) / 3
  // * 4 = 16.
  url.reserve(url.size() + (bytes.size() + 2) / 3 * 4);
  appendBase64(url, bytes);
  return url;
}

}  // namespace

const std::string* pictureDataUrl(MediaLibrary& media, const ZipArchive& zip, std::string_view relationshipId) {
  const auto path = media.imagePaths.find(std::string(relationshipId));
  if (path == media.imagePaths.end()) return nullptr;
  auto cached = media.dataUrls.find(path->first);
  if (cached == media.dataUrls.end()) {
    // Failures are stored too, as an empty optional, so a bad picture is not tried again. Elements
    // of an unordered_map do not move on rehashing, so pointers returned earlier stay valid as
    // entries are added.
    cached = media.dataUrls.emplace(path->first, readDataUrl(media, zip, path->second)).first;
  }
  return cached->second ? &*cached->second : nullptr;
}

std::string newDrawingId(std::mt19937& random, std::unordered_set<std::string>& used) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::uniform_int_distribution<int> digit(0, 35);
  for (;;) {
    std::string id = "draw-";
    for (int i = 0; i < 8; ++i) id.push_back(kDigits[digit(random)]);
    if (used.insert(id).second) return id;
  }
}

}  // namespace tovals::docxread
