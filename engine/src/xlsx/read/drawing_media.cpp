#include "xlsx/read/drawing_media.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "package/image_types.h"
#include "text/base64.h"

namespace tovals::xlsxread {

const std::string* MediaCache::dataUrl(const std::string& path) {
  auto known = urls_.find(path);
  if (known == urls_.end()) {
    known = urls_.emplace(path, std::string()).first;
    // Nothing is read that could not be handed out: base64 takes 4 characters for every 3 bytes.
    const std::uint64_t cap = std::min(maxPictureBytes_, remaining_ / 4 * 3);
    const std::optional<std::vector<std::uint8_t>> bytes = parts_.bytes(path, cap);
    // Typed by the bytes: a name says little (BMPs named .png), and bytes that are no picture are left out.
    const std::optional<ImageType> type = bytes ? imageTypeOf(*bytes) : std::nullopt;
    if (type) {
      const std::string_view mime = type->mime;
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
