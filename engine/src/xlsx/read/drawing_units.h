#pragma once
// DrawingML units: positions and sizes in EMU (9525 per screen pixel at 96 per inch), angles in
// 60000ths of a degree.
#include <cmath>
#include <optional>
#include <string_view>

#include "tovals/text/number_text.h"

namespace tovals::xlsxread {

inline constexpr double kEmuPerPixel = 9525;

inline double emuToPx(double emu) { return emu / kEmuPerPixel; }

// Halves round up, as the page rounds.
inline double roundPx(double px) { return std::floor(px + 0.5); }

// Degrees from a rot attribute; 0 when absent or unreadable.
inline double parseRotation(std::string_view rot) {
  const std::optional<double> value = parseNumber(rot);
  return value ? *value / 60000 : 0;
}

}  // namespace tovals::xlsxread
