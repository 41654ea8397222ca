#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands.h"

namespace tovals {

// Page -> host: {"kind":"command"|"shell","name":string,"args":object}
// Host -> page: {"ok":true,"value":<json>} or {"ok":false,"error":string}
struct BridgeRequest {
  enum class Kind { Command, Shell } kind;
  std::string name;
  // A missing "args" reads as {}. An argument named "contents" holding an array of integers
  // 0..255 arrives as a JSON binary value (run_command accepts both forms).
  nlohmann::json args;
};

struct BridgeParse {
  std::optional<BridgeRequest> request;
  std::string error;  // set when the text is not a request
};

BridgeParse parse_bridge_request(std::string_view text);
std::string encode_reply(const CommandOutcome& outcome);
std::string encode_ok(std::string_view value_json);
std::string encode_error(std::string_view error_text);
std::string json_quote(std::string_view utf8);  // invalid UTF-8 becomes U+FFFD

}  // namespace tovals
