#include "docx/pictures.h"

#include <vector>

#include "docx/package.h"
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

std::string_view mimeTypeFor(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  std::string ext(dot == std::string_view::npos ? std::string_view{} : file.substr(dot + 1));
  for (char& c : ext) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "webp") return "image/webp";
  return "image/png";
}

namespace {

std::optional<std::string> readDataUrl(MediaLibrary& media, const ZipArchive& zip, const std::string& path) {
  const std::optional<std::string> name = locatePart(zip, path);
  if (!name) return std::nullopt;
  const ZipEntryInfo* entry = findZipEntry(zip, *name);
  if (entry->size > media.bytesLeft) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = readZipEntry(zip, *entry);
  } catch (const EngineError&) {
    return std::nullopt;  // a corrupt picture costs the picture, not the document
  }
  media.bytesLeft -= bytes.size();
  std::string url = "data:";
  url += mimeTypeFor(path);
  url += ";base64,";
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
