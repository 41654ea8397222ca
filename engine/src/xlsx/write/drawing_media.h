#pragma once
// The pictures of a package: data URLs decoded once into media files shared by every drawing.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovals::xlsxwrite {

struct MediaFile {
    std::string fileName;   // "image_{j}.{ext}"
    std::string_view ext;   // "png", "jpeg", "gif", "bmp", "tiff", "emf", "wmf", "webp" or "svg"
    std::string bytes;
};

struct MediaBag {
    std::vector<MediaFile> files;
    std::unordered_map<std::string, std::size_t> byKey;  // duplicate key to index in `files`
};

// The index in `files` of the media file for a picture `source`, added on first sight and named by the
// type its bytes have; -1 when the source is not a base64 data URL or its bytes are not a picture of a
// known type. Pictures are the same when the length of their base64 text and its first 256 characters agree.
long long addMedia(MediaBag& bag, std::string_view source);

}  // namespace tovals::xlsxwrite
