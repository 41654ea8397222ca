#include "xlsx/write/drawing_media.h"

#include <optional>

#include "package/image_types.h"
#include "text/ascii_case.h"
#include "text/base64.h"
#include "xlsx/write/write_text.h"

namespace tovals::xlsxwrite {
namespace {

struct DataUrl {
    std::string mime;       // lower-cased
    std::string_view data;  // the base64 text
};

// "data:<mime>[;params];base64,<text>"; nothing for a plain address or a data URL that is not base64.
std::optional<DataUrl> parseDataUrl(std::string_view source) {
    if (source.size() < 5 || lowerAsciiText(source.substr(0, 5)) != "data:") return std::nullopt;
    const std::size_t comma = source.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string header = lowerAsciiText(source.substr(5, comma - 5));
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

long long addMedia(MediaBag& bag, std::string_view source) {
    const auto url = parseDataUrl(source);
    if (!url) return -1;
    // The same bytes give the same base64 text, so the length and the first characters tell pictures
    // apart without keeping or decoding whole texts; the label of the data URL plays no part.
    std::string key;
    appendInt(key, static_cast<long long>(url->data.size()));
    key.push_back(':');
    key.append(url->data.substr(0, 256));
    if (const auto found = bag.byKey.find(key); found != bag.byKey.end()) return static_cast<long long>(found->second);
    std::string bytes = decodeBase64(url->data);
    // Typed by its bytes: a label can be wrong (a BMP labelled PNG), and bytes that are no picture
    // would make other programs refuse the file.
    const std::optional<ImageType> type =
        imageTypeOf(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!type) return -1;
    MediaFile file;
    file.fileName = "image_";
    appendInt(file.fileName, static_cast<long long>(bag.files.size() + 1));
    file.fileName.push_back('.');
    file.fileName += type->ext;
    file.ext = type->ext;
    file.bytes = std::move(bytes);
    bag.byKey.emplace(std::move(key), bag.files.size());
    bag.files.push_back(std::move(file));
    return static_cast<long long>(bag.files.size() - 1);
}

}  // namespace tovals::xlsxwrite
