#pragma once

#include <string>
#include <string_view>

namespace tovals {

// Appends `text` (valid UTF-8) as a quoted JSON string.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace tovals
