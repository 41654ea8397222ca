#pragma once
#include <webkit2/webkit2.h>

#include <string>

#include "commands.h"
#include "worker_pool.h"

namespace tovals::gtk {

// Answers the page's binary POSTs under `<scheme>://app/__bytes/` (see byte_channel.h): the body is read
// without blocking the main loop, the command runs on the worker pool, the reply goes out on the main
// thread. Only the app's own page (a view whose address starts with `origin`) is answered.
void install_byte_channel(WorkerPool& pool, const CommandEnvironment& env, std::string origin);

}  // namespace tovals::gtk
