#pragma once
// Runs one measurement in a process of its own and collects the JSON line it prints.
#include <string>
#include <vector>

namespace tovals::bench {

struct ChildOutcome {
    bool ok = false;
    std::string error;  // why there is no figure: the task's own error, a crash, a missing program
    std::string line;   // the last line printed, a JSON object when ok
};

// argv[0] is looked up on PATH. The child's stderr goes to ours. A child still running after
// `limitSeconds` is killed, so one stuck measurement cannot hold up the others.
ChildOutcome runChild(const std::vector<std::string>& argv, double limitSeconds);

}  // namespace tovals::bench
