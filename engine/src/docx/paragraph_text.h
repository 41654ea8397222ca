#pragma once
// The text rules shared by body lines and sheet names: what counts as white space, and code points
// read from UTF-8 (the part text is already valid UTF-8).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovals::docxread {

// The code point starting at text[i]; `length` receives its byte count (at least 1).
std::uint32_t codePointAt(std::string_view text, std::size_t i, std::size_t& length);

// The white space of a script's \s: ASCII spaces and controls \t \n \v \f \r, and the Unicode spaces
// (no-break space among them, which documents use often).
bool isWhiteSpace(std::uint32_t codePoint);

// Every run of white space becomes one space, and the ends are trimmed.
std::string collapseWhiteSpace(std::string_view text);

}  // namespace tovals::docxread
