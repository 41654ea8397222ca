#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovals {

// Bytes cross the bridge as JSON arrays of integers 0..255. Files run to megabytes, so both
// directions are done by hand rather than through a JSON document tree.

// "[80,75,3,4]" for the bytes 50 4B 03 04.
std::string byte_array_json(std::string_view bytes);

// Reads a JSON array of plain integers 0..255 ("[1, 2,3]"); nullopt for anything else, including
// forms a full parser would accept (such as 1.0 or 1e2), which callers then hand to one.
std::optional<std::vector<std::uint8_t>> scan_byte_array(std::string_view text);

// Bytes held by a JSON value: a binary value, or an array of integers 0..255.
std::optional<std::string> bytes_of(const nlohmann::json& value);

}  // namespace tovals
