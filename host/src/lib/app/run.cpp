#include "app/run.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app_state.h"
#include "command_line.h"
#include "commands.h"
#include "config.h"
#include "platform/platform.h"
#include "worker_pool.h"

namespace tovals {
namespace {

std::string current_dir() {
  std::error_code ec;
  auto dir = std::filesystem::current_path(ec);
  return ec ? std::string("/") : dir.string();
}

}  // namespace

int run(int argc, char** argv) {
  try {
    const AppConfig& config = app_config();
    const std::string program = "orva-tovals";
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLine line = parse_command_line(args, current_dir());
    switch (line.action) {
      case CommandLine::Action::Help:
        std::fputs(help_text(config, program).c_str(), stdout);
        return 0;
      case CommandLine::Action::Version:
        std::fputs(version_text(config).c_str(), stdout);
        return 0;
      case CommandLine::Action::Usage:
        std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), line.error.c_str(), usage_line(program).c_str());
        return 2;
      case CommandLine::Action::Run:
        break;
    }
    WindowOptions options;
    options.automation = line.automation;
    options.file = line.file;

    AppState state;  // the current path starts empty at every launch
    CommandEnvironment env = default_command_environment(state);
    WorkerPool pool(4);
    return run_main_window(config, env, pool, options, argc > 0 ? 1 : 0, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error while running ORVA Tovals: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "error while running ORVA Tovals\n");
  }
  return 1;
}

}  // namespace tovals
