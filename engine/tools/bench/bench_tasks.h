#pragma once
// The native measurements. Each runs alone in a child process (`tovals-bench --only TASK`), so its peak
// memory is its own, and prints one JSON line: {"ok":true,"seconds","peakKb","baseKb","note"} or
// {"ok":false,"error"}. The node measurements print the same line.
#include <string>

namespace tovals::bench {

struct TaskPaths {
    std::string dir;   // the generators' output folder (bench.*, features.*, bench.docx); scratch space
    std::string file;  // the file to read: bench.xlsx (libxlsxwriter), features.xlsx (ours), bench.docx
    std::string json;  // the snapshot JSON to write from
    std::string out;   // where a writer puts its file
    double limitSeconds = 600;  // --limit: a task running other programs stops them before the runner's kill
};

// Runs the named task and prints its line; returns the process exit code. Unknown names are an error.
int runTask(const std::string& task, const TaskPaths& paths);

}  // namespace tovals::bench
