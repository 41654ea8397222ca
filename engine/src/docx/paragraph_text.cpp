/*
 * Decodes UTF-8 one code point at a time and folds white space on top of that: collapseWhiteSpace
 * has codePointAt decode each non-ASCII character and isWhiteSpace classify it. Nothing is kept
 * between calls.
 */
#include "docx/paragraph_text.h"

namespace tovals::docxread {

// Requires i < text.size(). The lead byte picks the length and each continuation byte adds six
// bits: E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
std::uint32_t codePointAt(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[k])); };
  const std::uint32_t b0 = byte(i);
  const std::size_t left = text.size() - i;
  if (b0 >= 0xF0 && left >= 4) {
    length = 4;
    return ((b0 & 0x07u) << 18) | ((byte(i + 1) & 0x3Fu) << 12) | ((byte(i + 2) & 0x3Fu) << 6) | (byte(i + 3) & 0x3Fu);
  }
  if (b0 >= 0xE0 && left >= 3) {
    length = 3;
    return ((b0 & 0x0Fu) << 12) | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
  }
  if (b0 >= 0xC0 && left >= 2) {
    length = 2;
    return ((b0 & 0x1Fu) << 6) | (byte(i + 1) & 0x3Fu);
  }
  length = 1;
  return b0;
}

bool isWhiteSpace(std::uint32_t c) {
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return true;
  if (c < 0xA0) return false;
  return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

std::string collapseWhiteSpace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pendingSpace = false;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = 1;
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const std::uint32_t c = b < 0x80 ? b : codePointAt(text, i, length);
    if (isWhiteSpace(c)) {
      pendingSpace = true;
    } else {
      // A run is written only once a visible character follows, which trims both ends: "  a \t b "
      // becomes "a b".
      if (pendingSpace && !out.empty()) out.push_back(' ');
      pendingSpace = false;
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace tovals::docxread
