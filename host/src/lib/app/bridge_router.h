#pragma once
#include <string_view>

#include "commands.h"
#include "platform/shell.h"
#include "worker_pool.h"

namespace tovals {

// Routes one message from the page: commands run on the worker pool and never block the window,
// shell services run on the UI thread. `reply` is always called exactly once, on the UI thread.
void route_bridge_message(std::string_view text, Shell& shell, WorkerPool& pool, const CommandEnvironment& env,
                          ReplySink reply);

}  // namespace tovals
