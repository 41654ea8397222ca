/*
 * Starts a program with its standard output tied to a pipe, reads the pipe until it closes or time
 * runs out, then reaps the process and turns the result into a ChildOutcome. Pipe, start and exit
 * problems come back as text in the outcome's error.
 */
#include "bench_child.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace tovals::bench {
namespace {

// Trailing line ends go first, otherwise the text after the last newline would be empty.
std::string lastLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::size_t newline = text.rfind('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

}  // namespace

ChildOutcome runChild(const std::vector<std::string>& argv, double limitSeconds) {
    ChildOutcome outcome;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        outcome.error = std::string("pipe: ") + std::strerror(errno);
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy onto standard output must come before the closes, which remove the two original
    // descriptors from the child.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the message below uses that and not errno.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end open, read would never report end of file.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        outcome.error = "cannot start " + argv[0] + ": " + std::strerror(spawned);
        return outcome;
    }

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limitSeconds));
    bool stopped = false;
    std::string output;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            kill(pid, SIGKILL);
            stopped = true;
            break;
        }
        pollfd ready{pipeFds[0], POLLIN, 0};
        // Waiting at most a second at a time also keeps the value within int for a very long
        // limit.
        const int polled = poll(&ready, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got > 0) output.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR) break;
    }
    close(pipeFds[0]);
    int status = 0;
    // Reaps the child on both ways out of the loop, and starts again when a signal interrupts the
    // wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    outcome.line = lastLine(output);
    // Tested first, because the SIGKILL sent above would otherwise be reported as a crash.
    if (stopped) {
        outcome.error = "stopped after " + std::to_string(static_cast<long>(limitSeconds)) + " s (--limit)";
    } else if (WIFSIGNALED(status)) {
        outcome.error = argv[0] + " was killed by signal " + std::to_string(WTERMSIG(status));
    } else if (WEXITSTATUS(status) != 0 && outcome.line.empty()) {
        outcome.error = argv[0] + " exited with status " + std::to_string(WEXITSTATUS(status));
    } else if (outcome.line.empty()) {
        outcome.error = argv[0] + " printed no figures";
    } else {
        outcome.ok = true;
    }
    return outcome;
}

}  // namespace tovals::bench
