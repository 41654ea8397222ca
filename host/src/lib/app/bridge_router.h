#pragma once
#include <memory>
#include <string_view>

#include "commands.h"
#include "platform/shell.h"
#include "worker_pool.h"

namespace tovals {

// Routes one message from the page: commands run on the worker pool and never block the window,
// shell services run on the UI thread. `reply` is always called exactly once, on the UI thread.
// The shell is shared so that a command finishing after the window has gone can still post its reply.
void route_bridge_message(std::string_view text, const std::shared_ptr<Shell>& shell, WorkerPool& pool, const CommandEnvironment& env,
                          ReplySink reply);

}  // namespace tovals
