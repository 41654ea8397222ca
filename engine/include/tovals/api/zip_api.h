#pragma once

// The archive operations as the page calls them: bytes and JSON text in, JSON text or bytes out.
// No exception leaves these functions; failures come back as {"ok":false,"error":"..."}.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovals {

struct BytesResult {
    bool ok = false;
    std::vector<std::uint8_t> value;
    std::string error;
};

// {"ok":true,"value":[{"name","method","compressedSize","size","crc32"}...]}
std::string zipListEntriesJson(std::span<const std::uint8_t> archive);

// {"ok":true,"value":"<text>"} or {"ok":true,"value":null} when no entry has that exact name.
std::string zipReadTextJson(std::span<const std::uint8_t> archive, std::string_view name);

// entriesJson: [{"name":"...","text":"..."}...], written in that order.
BytesResult zipBuildFromJson(std::string_view entriesJson);

}  // namespace tovals
