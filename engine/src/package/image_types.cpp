#include "package/image_types.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tovals {
namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view magic, std::size_t at = 0) {
  return bytes.size() >= at + magic.size() && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

std::uint32_t littleEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

bool isSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// SVG is text: an XML declaration, comments or a doctype may come before the <svg> root, so look for
// the root tag near the start of a text that begins with markup.
bool looksLikeSvg(std::span<const std::uint8_t> bytes) {
  std::size_t i = startsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
  while (i < bytes.size() && isSpace(bytes[i])) ++i;
  if (i >= bytes.size() || bytes[i] != '<') return false;
  const std::size_t end = std::min<std::size_t>(bytes.size(), 4096);
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), end);
  const std::size_t root = head.find("<svg");
  return root != std::string_view::npos && root + 4 < head.size() &&
         (isSpace(static_cast<std::uint8_t>(head[root + 4])) || head[root + 4] == '>' || head[root + 4] == '/');
}

}  // namespace

std::optional<ImageType> imageTypeOf(std::span<const std::uint8_t> bytes) {
  if (startsWith(bytes, "\x89PNG\r\n\x1A\n")) return ImageType{"png", "image/png"};
  if (startsWith(bytes, "\xFF\xD8\xFF")) return ImageType{"jpeg", "image/jpeg"};
  if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return ImageType{"gif", "image/gif"};
  // A bitmap file header: "BM", then the file size and a data offset past the 14-byte header.
  if (startsWith(bytes, "BM") && bytes.size() >= 26 && littleEndian32(bytes, 10) >= 26) {
    return ImageType{"bmp", "image/bmp"};
  }
  if (startsWith(bytes, std::string_view("II*\0", 4)) || startsWith(bytes, std::string_view("MM\0*", 4))) {
    return ImageType{"tiff", "image/tiff"};
  }
  // EMF: the header record (type 1) carries the signature " EMF" at offset 40.
  if (bytes.size() >= 44 && littleEndian32(bytes, 0) == 1 && startsWith(bytes, " EMF", 40)) {
    return ImageType{"emf", "image/x-emf"};
  }
  // WMF: the placeable header's key, or a bare header (memory or disk metafile, 9-word header).
  if (startsWith(bytes, "\xD7\xCD\xC6\x9A") || startsWith(bytes, std::string_view("\x01\0\x09\0", 4)) ||
      startsWith(bytes, std::string_view("\x02\0\x09\0", 4))) {
    return ImageType{"wmf", "image/x-wmf"};
  }
  if (startsWith(bytes, "RIFF") && startsWith(bytes, "WEBP", 8)) return ImageType{"webp", "image/webp"};
  if (looksLikeSvg(bytes)) return ImageType{"svg", "image/svg+xml"};
  return std::nullopt;
}

std::string_view imageContentTypeForExt(std::string_view ext) {
  static constexpr std::array<ImageType, 10> kTypes{{{"png", "image/png"},
                                                     {"jpeg", "image/jpeg"},
                                                     {"jpg", "image/jpeg"},
                                                     {"gif", "image/gif"},
                                                     {"bmp", "image/bmp"},
                                                     {"tiff", "image/tiff"},
                                                     {"emf", "image/x-emf"},
                                                     {"wmf", "image/x-wmf"},
                                                     {"webp", "image/webp"},
                                                     {"svg", "image/svg+xml"}}};
  for (const ImageType& type : kTypes) {
    if (type.ext == ext) return type.mime;
  }
  return "application/octet-stream";
}

}  // namespace tovals
