#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace tovals {

// Removes Unicode white space at both ends of UTF-8 text.
std::string_view trim_white_space(std::string_view text);

// Links handed to the system must use one of these schemes (letter case ignored).
bool has_openable_scheme(std::string_view link);

// Hands `url` to `opener` (e.g. xdg-open) as one literal argument. Waits up to `grace` for the
// opener itself to finish, never for the program it starts. Returns the error text, or "".
std::string open_link(const std::string& opener, std::string_view url,
                      std::chrono::milliseconds grace = std::chrono::seconds(2));

// Opens `path` with `opener` and waits for it to exit. Returns the error text, or "".
std::string print_with(const std::string& opener, const std::string& path);

}  // namespace tovals
