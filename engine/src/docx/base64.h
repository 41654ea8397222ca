#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding), for pictures carried as data URLs.
#include <cstdint>
#include <span>
#include <string>

namespace tovals::docxread {

void appendBase64(std::string& out, std::span<const std::uint8_t> bytes);

}  // namespace tovals::docxread
