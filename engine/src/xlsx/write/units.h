#pragma once
// Pixel sizes of the snapshot to the package's character widths and points (96 px and 72 pt to the
// inch; a maximum digit width of 7 px with 5 px of padding).
#include <cmath>

namespace tovals::xlsxwrite {

// The largest values other programs accept for a column width (characters) and a row height (points).
inline constexpr double kMaxColumnWidthChars = 255;
inline constexpr double kMaxRowHeightPoints = 409;

// Characters to two decimals: 110 px -> 15, 111 px -> 15.14. Clamped to what the format allows.
inline double columnWidthChars(double px) {
    const double chars = std::round(((px - 5) / 7) * 100) / 100;
    return std::fmin(kMaxColumnWidthChars, std::fmax(0.0, chars));
}

// Points: 20 px -> 15, 28 px -> 21. Clamped to what the format allows.
inline double rowHeightPoints(double px) {
    const double points = std::round(px * 72) / 96;
    return std::fmin(kMaxRowHeightPoints, std::fmax(0.0, points));
}

}  // namespace tovals::xlsxwrite

namespace tovals::xlsxwrite {

// Drawing positions: 9525 EMU to the pixel (914400 to the inch at 96 px). Rounded, and clamped into
// what the drawing schema's coordinates allow (never negative here).
inline long long pixelsToEmu(double px) {
    if (!std::isfinite(px) || px <= 0) return 0;
    return static_cast<long long>(std::fmin(std::round(px * 9525), 27273042316900.0));
}

}  // namespace tovals::xlsxwrite
