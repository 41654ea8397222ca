/*
 * Runs an outside program on a link or a path and reports the result as error text, "" meaning
 * success. open_link trims the link, checks its scheme and waits for a limited time; print_with
 * passes its path on unchanged and waits without limit. Both start the child through
 * spawn_with_argument and collect it through wait_for, which describes its end as a ChildEnd. A
 * child that is still Running has not been reaped, so whoever gets that result must wait for it
 * again.
 */
#include "system_open.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <optional>
#include <thread>

extern char** environ;

namespace tovals {
namespace {

// How a child ended, or that it is still running.
struct ChildEnd {
  enum class Kind { Exited, Signaled, Running } kind;
  int number = 0;  // exit code or signal
};

// Expects an ended child: code 3 gives "exit code: 3", signal 9 gives "signal: 9".
std::string describe(const ChildEnd& end) {
  return end.kind == ChildEnd::Kind::Signaled ? "signal: " + std::to_string(end.number)
                                              : "exit code: " + std::to_string(end.number);
}

ChildEnd decode_status(int status) {
  if (WIFSIGNALED(status)) return {ChildEnd::Kind::Signaled, WTERMSIG(status)};
  return {ChildEnd::Kind::Exited, WEXITSTATUS(status)};
}

// Starts `program` with `argument` as argv[1]: no shell sees the argument. The child gets
// /dev/null as input, our output streams, default signal handling and no other descriptors.
int spawn_with_argument(const std::string& program, const std::string& argument, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Closes descriptors from 3 upwards, which leaves only 0, 1 and 2 open in the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  // Blocked and ignored signals are inherited across exec, so the mask is emptied and these two
  // signals are reset to their defaults.
  sigset_t no_signals, default_signals;
  sigemptyset(&no_signals);
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  sigaddset(&default_signals, SIGCHLD);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  // Without these flags the mask and the default set above would have no effect.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // argv wants writable char pointers, hence the copies.
  std::string arg0 = program, arg1 = argument;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  // Searches PATH when `program` has no slash. The error number is returned, not left in errno,
  // and `pid` counts only when it is 0.
  int error = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

ChildEnd wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {ChildEnd::Kind::Exited, 0};  // already reaped elsewhere
  }
  return decode_status(status);
}

// Polls, since waitpid has no time limit. The pauses run 1, 2, 4, 8, 16, 32 and then 50 ms, so a
// quick exit is noticed early and a slow one costs little. The child is checked before the clock,
// so even a zero limit looks once.
ChildEnd wait_for(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return decode_status(status);
    if (done < 0 && errno != EINTR) return {ChildEnd::Kind::Exited, 0};
    if (std::chrono::steady_clock::now() >= deadline) return {ChildEnd::Kind::Running};
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Decodes the code point starting at `i` (invalid bytes decode as themselves; they are never space).
char32_t decode_at(std::string_view text, std::size_t i, std::size_t& length) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i);
  length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  // A sequence cut off by the end of the text is taken as one byte, which keeps the loop below
  // inside the view.
  if (i + length > text.size()) length = 1;
  if (length == 1) return c;
  // The mask drops the length bits of the lead byte. For C2 A0, length 2 gives mask 1F, so 02
  // shifted by six plus 20 makes A0, the no-break space.
  char32_t code = c & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (byte(i + k) & 0x3F);
  return code;
}

// Start of the last code point before `end`.
std::size_t previous_start(std::string_view text, std::size_t end) {
  std::size_t i = end - 1;
  while (i > 0 && end - i < 4 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  return i;
}

}  // namespace

// The result points into `text` and lives no longer than it does. White space alone gives an empty
// view.
std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0, end = text.size(), length = 0;
  while (begin < end && is_white_space(decode_at(text, begin, length))) begin += length;
  while (end > begin) {
    std::size_t start = previous_start(text, end);
    // The decoded character must end exactly at `end`; otherwise the bytes do not form one whole
    // character and trimming stops.
    if (start < begin || !is_white_space(decode_at(text, start, length)) || start + length != end) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool has_openable_scheme(std::string_view link) {
  std::string lower(link.substr(0, 8));
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (std::string_view scheme : {"http:", "https:", "mailto:", "file:"})
    if (std::string_view(lower).starts_with(scheme)) return true;
  return false;
}

std::string open_link(const std::string& opener, std::string_view url, std::chrono::milliseconds grace) {
  std::string link(trim_white_space(url));
  if (!has_openable_scheme(link)) return "refusing to open URL with disallowed scheme: " + link;
  pid_t pid = 0;
  if (int error = spawn_with_argument(opener, link, pid))
    return "could not invoke shell open: " + std::generic_category().message(error);
  // A failure within `grace` is still reported; after that the link counts as opened.
  ChildEnd end = wait_for(pid, grace);
  if (end.kind == ChildEnd::Kind::Running) {
    // Some openers stay until the handler quits; reap it whenever that happens.
    try {
      std::thread([pid] { wait_for(pid); }).detach();
    } catch (const std::system_error&) {
      // No thread to spare: the opener stays a zombie until the process ends, the link is open.
    }
    return "";
  }
  if (end.kind == ChildEnd::Kind::Signaled || end.number != 0) return "shell open exited with " + describe(end);
  return "";
}

// Blocks the calling thread until the opener exits, however long that takes.
std::string print_with(const std::string& opener, const std::string& path) {
  pid_t pid = 0;
  if (int error = spawn_with_argument(opener, path, pid))
    return "could not invoke print: " + std::generic_category().message(error);
  ChildEnd end = wait_for(pid);
  if (end.kind == ChildEnd::Kind::Signaled || end.number != 0) return "print command exited with " + describe(end);
  return "";
}

}  // namespace tovals
