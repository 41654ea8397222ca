#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding): pictures travel in the snapshot as data URLs.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tovals {

// Appends the encoding of `bytes` to `out`.
void appendBase64(std::string& out, std::span<const std::uint8_t> bytes);

// The decoded bytes of base64 text; characters outside the alphabet are ignored, decoding stops at "=".
std::string decodeBase64(std::string_view text);

}  // namespace tovals
