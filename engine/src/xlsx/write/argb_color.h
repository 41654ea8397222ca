#pragma once
// Colour texts of the snapshot to the eight-digit ARGB hex the package holds.
#include <string>
#include <string_view>

namespace tovals::xlsxwrite {

// "#rrggbb" -> "FFRRGGBB"; also "#rgb", "rrggbb", eight-digit ARGB (with or without "#"),
// "rgb(r, g, b)" and "rgba(r, g, b, a)". Anything else gives "" so the caller leaves the colour out
// rather than write a value other programs refuse.
std::string toArgb(std::string_view color);

}  // namespace tovals::xlsxwrite
