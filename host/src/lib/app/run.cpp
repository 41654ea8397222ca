#include "app/run.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "app_state.h"
#include "commands.h"
#include "config.h"
#include "platform/platform.h"
#include "worker_pool.h"

namespace tovals {

int run(int argc, char** argv) {
  try {
    const AppConfig& config = app_config();
    WindowOptions options;
    for (int i = 1; i < argc; ++i)
      if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;

    AppState state;  // the current path starts empty at every launch
    CommandEnvironment env = default_command_environment(state);
    WorkerPool pool(4);
    return run_main_window(config, env, pool, options, argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error while running ORVA Tovals: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "error while running ORVA Tovals\n");
  }
  return 1;
}

}  // namespace tovals
