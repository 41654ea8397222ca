#include "app/bridge_router.h"

#include <memory>

#include "bridge_protocol.h"

namespace tovals {
namespace {

std::string string_arg(const nlohmann::json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<FileFilter> filters_arg(const nlohmann::json& args) {
  std::vector<FileFilter> filters;
  auto it = args.find("filters");
  if (it == args.end() || !it->is_array()) return filters;
  for (const auto& f : *it) {
    if (!f.is_object()) continue;
    FileFilter filter{string_arg(f, "name"), {}};
    if (auto ext = f.find("extensions"); ext != f.end() && ext->is_array()) {
      for (const auto& e : *ext)
        if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

void route_shell(const BridgeRequest& request, Shell& shell, const ReplySink& reply) {
  const auto& args = request.args;
  const auto& name = request.name;
  if (name == "open_dialog") return shell.open_dialog(string_arg(args, "title"), filters_arg(args), reply);
  if (name == "save_dialog")
    return shell.save_dialog(string_arg(args, "title"), string_arg(args, "defaultPath"), filters_arg(args), reply);
  if (name == "message")
    return shell.message_box(string_arg(args, "title"), string_arg(args, "text"), string_arg(args, "kind"), reply);
  if (name == "set_title") return shell.set_title(string_arg(args, "title"), reply);
  if (name == "close_window") return shell.close_window(reply);
  if (name == "print") return shell.print_page(reply);
  if (name == "host_requests") return shell.host_requests(reply);
  reply(encode_error("unknown shell service: " + name));
}

}  // namespace

void route_bridge_message(std::string_view text, const std::shared_ptr<Shell>& shell, WorkerPool& pool, const CommandEnvironment& env,
                          ReplySink reply) {
  BridgeParse parsed = parse_bridge_request(text);
  if (!parsed.request) return reply(encode_error(parsed.error));
  if (parsed.request->kind == BridgeRequest::Kind::Shell) return route_shell(*parsed.request, *shell, reply);

  // The request may be large (a workbook's bytes): move it to the worker instead of copying.
  auto request = std::make_shared<BridgeRequest>(std::move(*parsed.request));
  pool.submit([request, shell, env, reply = std::move(reply)]() mutable {
    auto text = std::make_shared<std::string>(encode_reply(run_command(env, request->name, request->args)));
    request.reset();
    shell->post_to_ui([text, reply = std::move(reply)]() { reply(std::move(*text)); });
  });
}

}  // namespace tovals
