#pragma once
// The type of a picture told from its bytes, not from its name or a label: files from other programs
// carry BMPs named .png, and a picture written under the wrong type is refused by other programs.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tovals {

struct ImageType {
  std::string_view ext;   // the file extension a package uses for it: "png", "jpeg", "bmp", ...
  std::string_view mime;  // its content type
};

// PNG, JPEG, GIF, BMP, TIFF, EMF, WMF, WebP and SVG; nothing when the bytes are none of these.
std::optional<ImageType> imageTypeOf(std::span<const std::uint8_t> bytes);

// The content type for a package extension written by us ("jpeg" -> "image/jpeg", "emf" ->
// "image/x-emf"); "application/octet-stream" for one that is not an image type.
std::string_view imageContentTypeForExt(std::string_view ext);

}  // namespace tovals
