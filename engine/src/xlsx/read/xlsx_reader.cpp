#include "tovals/error.h"
#include "tovals/xlsx/xlsx.h"

namespace tovals {

std::string importXlsx(std::span<const std::uint8_t>, std::string_view) {
  throw EngineError("importXlsx: not available yet");
}

}  // namespace tovals
