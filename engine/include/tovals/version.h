#pragma once

namespace tovals {

inline constexpr const char* kEngineVersion = "1.3.0";

}  // namespace tovals
