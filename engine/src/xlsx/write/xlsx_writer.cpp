#include "tovals/error.h"
#include "tovals/xlsx/xlsx.h"

namespace tovals {

std::vector<std::uint8_t> buildXlsx(std::string_view) { throw EngineError("buildXlsx: not available yet"); }

}  // namespace tovals
