#pragma once
// The one entry each platform backend provides: open the main window on the compiled-in page and run the
// event loop. Everything platform-neutral (settings, state, commands, worker pool) is built by the caller.
#include "commands.h"
#include "config.h"
#include "worker_pool.h"

namespace tovals {

struct WindowOptions {
  bool automation = false;  // tests only: allow WebKitWebDriver to take the window over
  std::string file;         // absolute path to open once the page is ready; empty for none
};

// Returns the exit status; throws std::runtime_error when the window cannot be built.
int run_main_window(const AppConfig& config, const CommandEnvironment& env, WorkerPool& pool,
                    const WindowOptions& options, int argc, char** argv);

}  // namespace tovals
