#pragma once

namespace tovals {

// The host's run operation: builds the settings, the shared state and the worker pool, opens the main
// window and runs the event loop until it closes. Returns the process exit status.
// Reads the command line first: --help, --version and bad arguments end here without a window.
int run(int argc, char** argv);

}  // namespace tovals
