#include "bridge_protocol.h"

#include <stdexcept>

#include "byte_json.h"

namespace tovals {
using nlohmann::json;

namespace {

// A request may carry a file of several megabytes as an integer array, which a full JSON parse
// takes around a second to turn into a tree. So the envelope and the argument object are split
// into members here, the byte array is read by hand, and only the small values go to the parser.

struct Malformed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

void skip_space(std::string_view text, std::size_t& i) {
  while (i < text.size() && is_space(text[i])) ++i;
}

std::size_t end_of_string(std::string_view text, std::size_t i) {
  for (++i; i < text.size(); ++i) {
    if (text[i] == '\\') ++i;
    else if (text[i] == '"') return i + 1;
  }
  throw Malformed("unterminated string");
}

// End of the value starting at `i`, found from its outline only; the parser checks the inside.
std::size_t end_of_value(std::string_view text, std::size_t i) {
  if (i >= text.size()) throw Malformed("value expected");
  if (text[i] == '"') return end_of_string(text, i);
  if (text[i] == '{' || text[i] == '[') {
    int depth = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c == '"') {
        i = end_of_string(text, i);
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if ((c == '}' || c == ']') && --depth == 0) return i + 1;
      ++i;
    }
    throw Malformed("unterminated object or array");
  }
  while (i < text.size() && !is_space(text[i]) && text[i] != ',' && text[i] != '}' && text[i] != ']') ++i;
  return i;
}

// Calls on_member(key, value_text) for each member of the object starting at `i`.
template <class OnMember>
void scan_object(std::string_view text, std::size_t& i, OnMember on_member) {
  skip_space(text, i);
  if (i >= text.size() || text[i] != '{') throw Malformed("not a JSON object");
  ++i;
  skip_space(text, i);
  if (i < text.size() && text[i] == '}') {
    ++i;
    return;
  }
  for (;;) {
    skip_space(text, i);
    if (i >= text.size() || text[i] != '"') throw Malformed("object key expected");
    std::size_t key_end = end_of_string(text, i);
    std::string key = json::parse(text.substr(i, key_end - i)).get<std::string>();
    i = key_end;
    skip_space(text, i);
    if (i >= text.size() || text[i] != ':') throw Malformed("':' expected after key");
    ++i;
    skip_space(text, i);
    std::size_t value_end = end_of_value(text, i);
    on_member(key, text.substr(i, value_end - i));
    i = value_end;
    skip_space(text, i);
    if (i < text.size() && text[i] == ',') {
      ++i;
      continue;
    }
    if (i < text.size() && text[i] == '}') {
      ++i;
      return;
    }
    throw Malformed("',' or '}' expected");
  }
}

json parse_args(std::string_view text) {
  std::size_t start = 0;
  skip_space(text, start);
  if (start >= text.size() || text[start] != '{') return json::parse(text);  // run_command reports it
  json args = json::object();
  std::size_t i = start;
  scan_object(text, i, [&](const std::string& key, std::string_view value) {
    if (key == "contents") {
      if (auto bytes = scan_byte_array(value)) {
        args[key] = json::binary(std::move(*bytes));
        return;
      }
    }
    args[key] = json::parse(value);
  });
  skip_space(text, i);
  if (i != text.size()) throw Malformed("unexpected text after arguments");
  return args;
}

}  // namespace

BridgeParse parse_bridge_request(std::string_view text) {
  try {
    std::optional<std::string> kind, name;
    json args = json::object();
    std::size_t i = 0;
    scan_object(text, i, [&](const std::string& key, std::string_view value) {
      if (key == "kind") {
        json parsed = json::parse(value);
        kind = parsed.is_string() ? parsed.get<std::string>() : "";
      } else if (key == "name") {
        json parsed = json::parse(value);
        if (!parsed.is_string()) throw Malformed("name must be a string");
        name = parsed.get<std::string>();
      } else if (key == "args") {
        args = parse_args(value);
      } else {
        // Unknown members are ignored, but must still be JSON.
        if (!json::accept(value)) throw Malformed("invalid value for " + key);
      }
    });
    skip_space(text, i);
    if (i != text.size()) throw Malformed("unexpected text after the message");
    if (!kind || (*kind != "command" && *kind != "shell"))
      throw Malformed("kind must be \"command\" or \"shell\"");
    if (!name) throw Malformed("name missing");
    auto request_kind = *kind == "command" ? BridgeRequest::Kind::Command : BridgeRequest::Kind::Shell;
    return {BridgeRequest{request_kind, std::move(*name), std::move(args)}, ""};
  } catch (const std::exception& e) {
    return {std::nullopt, std::string("malformed bridge message: ") + e.what()};
  }
}

std::string json_quote(std::string_view utf8) {
  return json(std::string(utf8)).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string encode_ok(std::string_view value_json) {
  static constexpr std::string_view head = "{\"ok\":true,\"value\":";
  std::string out;
  out.reserve(head.size() + value_json.size() + 1);
  out.append(head).append(value_json).push_back('}');
  return out;
}

std::string encode_error(std::string_view error_text) {
  return "{\"ok\":false,\"error\":" + json_quote(error_text) + "}";
}

std::string encode_reply(const CommandOutcome& outcome) {
  return outcome.ok ? encode_ok(outcome.value_json) : encode_error(outcome.error);
}

}  // namespace tovals
