#include "xlsx/read/drawing_media.h"

#include <algorithm>
#include <optional>
#include <vector>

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

void appendBase64(std::string& out, std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::size_t start = out.size();
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  char* p = out.data() + start;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    *p++ = kAlphabet[v >> 18];
    *p++ = kAlphabet[(v >> 12) & 63];
    *p++ = kAlphabet[(v >> 6) & 63];
    *p++ = kAlphabet[v & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (two ? std::uint32_t{bytes[i + 1]} << 8 : 0);
    *p++ = kAlphabet[v >> 18];
    *p++ = kAlphabet[(v >> 12) & 63];
    *p++ = two ? kAlphabet[(v >> 6) & 63] : '=';
    *p++ = '=';
  }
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
