#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tovals {

// CRC-32 as ZIP uses it (zlib's crc32). `previous` continues a running CRC.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous = 0);
std::uint32_t crc32(std::string_view text, std::uint32_t previous = 0);

}  // namespace tovals
