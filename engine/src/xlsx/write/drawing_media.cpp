#include "xlsx/write/drawing_media.h"

#include <optional>

#include "text/base64.h"
#include "xlsx/write/write_text.h"

namespace tovals::xlsxwrite {
namespace {

std::string lowerCased(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

struct DataUrl {
    std::string mime;       // lower-cased
    std::string_view data;  // the base64 text
};

// "data:<mime>[;params];base64,<text>"; nothing for a plain address or a data URL that is not base64.
std::optional<DataUrl> parseDataUrl(std::string_view source) {
    if (source.size() < 5 || lowerCased(source.substr(0, 5)) != "data:") return std::nullopt;
    const std::size_t comma = source.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string header = lowerCased(source.substr(5, comma - 5));
    constexpr std::string_view kMarker = ";base64";
    if (header.size() < kMarker.size() || header.compare(header.size() - kMarker.size(), kMarker.size(), kMarker) != 0) {
        return std::nullopt;
    }
    DataUrl url;
    url.mime = header.substr(0, header.find(';'));
    url.data = source.substr(comma + 1);
    return url;
}

}  // namespace

std::string_view mediaExtFromMime(std::string_view mime) {
    if (mime == "image/jpeg" || mime == "image/jpg") return "jpeg";
    if (mime == "image/gif") return "gif";
    if (mime == "image/svg+xml") return "svg";
    return "png";
}

long long addMedia(MediaBag& bag, std::string_view source) {
    const auto url = parseDataUrl(source);
    if (!url) return -1;
    const std::string_view ext = mediaExtFromMime(url->mime);
    std::string key(ext);
    key.push_back(':');
    appendInt(key, static_cast<long long>(url->data.size()));
    key.push_back(':');
    key.append(url->data.substr(0, 256));
    if (const auto found = bag.byKey.find(key); found != bag.byKey.end()) return static_cast<long long>(found->second);
    std::string bytes = decodeBase64(url->data);
    if (bytes.empty()) return -1;
    MediaFile file;
    file.fileName = "image_";
    appendInt(file.fileName, static_cast<long long>(bag.files.size() + 1));
    file.fileName.push_back('.');
    file.fileName += ext;
    file.ext = ext;
    file.bytes = std::move(bytes);
    bag.byKey.emplace(std::move(key), bag.files.size());
    bag.files.push_back(std::move(file));
    return static_cast<long long>(bag.files.size() - 1);
}

}  // namespace tovals::xlsxwrite
