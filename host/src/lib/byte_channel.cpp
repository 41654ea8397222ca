#include "byte_channel.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovals {
namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 3> kByteCommands{"read_xlsx_file", "read_docx_file", "write_xlsx_file"};
// Commands whose byte argument travels raw after the JSON head.
constexpr std::string_view kRawContentsCommand = "write_xlsx_file";

ByteReply refuse(std::string text) { return {400, "text/plain; charset=utf-8", std::move(text)}; }

ByteReply answer(CommandOutcome outcome) {
  if (!outcome.ok) return {500, "text/plain; charset=utf-8", std::move(outcome.error)};
  if (outcome.bytes) return {200, "application/octet-stream", std::move(*outcome.bytes)};
  return {200, "application/json", std::move(outcome.value_json)};
}

}  // namespace

bool is_byte_command(std::string_view name) {
  for (auto command : kByteCommands)
    if (command == name) return true;
  return false;
}

ByteReply run_byte_request(const CommandEnvironment& env, std::string_view path, std::string body) {
  if (!path.starts_with(kByteChannelPath)) return refuse("not a byte channel request: " + std::string(path));
  const std::string name(path.substr(kByteChannelPath.size()));
  if (!is_byte_command(name)) return refuse("the byte channel does not carry the command " + name);
  if (body.size() > kMaxByteRequest) return refuse("command " + name + ": request larger than the 2 GiB limit");

  const bool raw_contents = name == kRawContentsCommand;
  // JSON text never holds a raw newline outside strings, and JSON.stringify escapes those inside: the
  // first newline ends the head.
  const std::size_t head_end = raw_contents ? body.find('\n') : body.size();
  if (head_end == std::string::npos) return refuse("command " + name + ": the request has no contents");
  json args = json::parse(std::string_view(body).substr(0, head_end), nullptr, false);
  if (args.is_discarded()) return refuse("command " + name + ": the arguments are not JSON text");
  if (raw_contents && args.is_object()) {
    if (args.contains("contents")) return refuse("command " + name + ": contents must travel after the arguments");
    args["contents"] = json::binary(std::vector<std::uint8_t>(body.begin() + static_cast<std::ptrdiff_t>(head_end) + 1, body.end()));
    std::string().swap(body);
  }
  return answer(run_command_raw(env, name, args));
}

}  // namespace tovals
