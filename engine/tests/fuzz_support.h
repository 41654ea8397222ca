#pragma once
// The shape both importer fuzz targets share: the input is tried as a whole archive and, since mutated
// archives mostly fail their CRC, also as part text inside an otherwise valid package (made by
// `around`), so the scanners see the mutations. An EngineError is a good answer; anything else is not.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tovals/error.h"

namespace tovals::testing {

template <typename Import, typename Around>
int fuzzArchiveOrPart(const std::uint8_t* data, std::size_t size, Import import, Around around) {
    const auto quietly = [&](std::span<const std::uint8_t> bytes) {
        try {
            import(bytes);
        } catch (const EngineError&) {
        }
    };
    quietly(std::span(data, size));
    if (size < 2 || data[0] != 'P' || data[1] != 'K') {
        quietly(around(std::string_view(reinterpret_cast<const char*>(data), size)));
    }
    return 0;
}

}  // namespace tovals::testing
