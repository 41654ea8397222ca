#include "tovals/package/crc32.h"

#include <zlib.h>

namespace tovals {

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous) {
    // zlib treats a null buffer as "give me the initial value" and would drop `previous`.
    if (bytes.empty()) return previous;
    return static_cast<std::uint32_t>(::crc32_z(previous, bytes.data(), bytes.size()));
}

std::uint32_t crc32(std::string_view text, std::uint32_t previous) {
    return crc32(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), previous);
}

}  // namespace tovals
