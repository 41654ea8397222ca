#include "xlsx/read/drawing_media.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "text/base64.h"

namespace tovals::xlsxread {

std::string_view mimeForImageExt(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "application/octet-stream";
  std::string ext(path.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  if (ext == "bmp") return "image/bmp";
  if (ext == "tif" || ext == "tiff") return "image/tiff";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "webp") return "image/webp";
  return "application/octet-stream";
}

const std::string* MediaCache::dataUrl(const std::string& path) {
  auto known = urls_.find(path);
  if (known == urls_.end()) {
    known = urls_.emplace(path, std::string()).first;
    // Nothing is read that could not be handed out: base64 takes 4 characters for every 3 bytes.
    const std::uint64_t cap = std::min(maxPictureBytes_, remaining_ / 4 * 3);
    const std::optional<std::vector<std::uint8_t>> bytes = parts_.bytes(path, cap);
    if (bytes && !bytes->empty()) {
      const std::string_view mime = mimeForImageExt(path);
      std::string& url = known->second;
      url.reserve(5 + mime.size() + 8 + (bytes->size() + 2) / 3 * 4);
      url = "data:";
      url += mime;
      url += ";base64,";
      appendBase64(url, *bytes);
    }
  }
  const std::string& url = known->second;
  if (url.empty() || url.size() > remaining_) return nullptr;
  remaining_ -= url.size();
  return &url;
}

}  // namespace tovals::xlsxread
