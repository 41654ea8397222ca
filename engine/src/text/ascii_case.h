#pragma once
// ASCII letter case: part names, sheet names and data-URL headers compare without case, and only
// ASCII letters fold (other bytes are left as they are).
#include <cstddef>
#include <string>
#include <string_view>

namespace tovals {

inline char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lowerAsciiText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

// `text` is `lowerWord` but for the case of its ASCII letters.
inline bool equalsAsciiCaseless(std::string_view text, std::string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lowerAscii(text[i]) != lowerWord[i]) return false;
  }
  return true;
}

}  // namespace tovals
