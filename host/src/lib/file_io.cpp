#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>
#include <utility>

namespace tovals {
namespace fs = std::filesystem;

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// Closes the descriptor on every path out of a scope.
struct FdGuard {
  int fd = -1;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

std::error_code write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// Follows a chain of symlinks to the path that finally names a file (which may not exist yet).
std::error_code resolve_symlinks(fs::path& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
    std::error_code ec;
    fs::path target = fs::read_symlink(path, ec);
    if (ec) return ec;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return {ELOOP, std::generic_category()};
}

// Opens a fresh file named ".<name>.XXXXXX" beside `target`; the umask applies as for a normal create.
int open_temp_beside(const fs::path& target, std::string& temp_path) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const fs::path dir = target.parent_path();
  // Keep within the 255-byte name limit even for very long target names.
  std::string stem(1, '.');
  stem.append(target.filename().string().substr(0, 240)).push_back('.');
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem;
    for (int i = 0; i < 6; ++i) name += kChars[rng() % (sizeof(kChars) - 1)];
    temp_path = dir.empty() ? name : (dir / name).string();
    int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void sync_dir(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename itself already happened
  ::close(fd);
}

bool changed_between(const struct stat& before, const struct stat& after) {
  return before.st_size != after.st_size || before.st_mtim.tv_sec != after.st_mtim.tv_sec ||
         before.st_mtim.tv_nsec != after.st_mtim.tv_nsec || before.st_ino != after.st_ino ||
         before.st_dev != after.st_dev;
}

}  // namespace

std::error_code read_whole_file(const std::string& path, std::string& out) {
  return read_whole_file(path, out, static_cast<std::size_t>(-1));
}

std::error_code read_whole_file(const std::string& path, std::string& out, std::size_t limit) {
  return read_whole_file(path, out, limit, {});
}

const std::error_category& file_read_category() {
  static const struct : std::error_category {
    const char* name() const noexcept override { return "file read"; }
    std::string message(int) const override { return "the file changed while it was read; try again"; }
  } category;
  return category;
}

std::error_code read_whole_file(const std::string& path, std::string& out, std::size_t limit,
                                const std::function<void()>& after_chunk) {
  FdGuard file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return last_error();
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return last_error();
  out.clear();
  const std::error_code too_large{EFBIG, std::generic_category()};
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > limit) return too_large;
  if (S_ISREG(st.st_mode)) out.reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (n == 0) break;
    // A file that grows while it is read is held to the same limit.
    if (static_cast<size_t>(n) > limit - out.size()) {
      out.clear();
      return too_large;
    }
    out.append(buffer, static_cast<size_t>(n));
    if (after_chunk) after_chunk();
  }
  if (S_ISREG(st.st_mode)) {
    struct stat after;
    if (::fstat(file.fd, &after) != 0) return last_error();
    if (changed_between(st, after) || static_cast<std::uint64_t>(after.st_size) != out.size()) {
      out.clear();
      return {static_cast<int>(FileReadError::changed_while_read), file_read_category()};
    }
  }
  return {};
}

bool is_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    if (end - p <= extra) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (int i = 2; i <= extra; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += extra + 1;
  }
  return true;
}

std::string parent_dir_of(const std::string& path) { return fs::path(path).parent_path().string(); }

std::error_code create_dirs(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  return ec;
}

std::error_code write_file_replacing(const std::string& path, std::string_view data) {
  fs::path target = path;
  if (auto ec = resolve_symlinks(target)) return ec;

  struct stat existing;
  const bool replacing = ::stat(target.c_str(), &existing) == 0;
  if (replacing && S_ISDIR(existing.st_mode)) return {EISDIR, std::generic_category()};

  std::string temp_path;
  FdGuard temp{open_temp_beside(target, temp_path)};
  if (temp.fd < 0) return last_error();

  std::error_code ec;
  if (replacing) {
    // Owner first (only root may change it; harmless otherwise), since chown clears set-id bits.
    (void)!::fchown(temp.fd, existing.st_uid, existing.st_gid);
    if (::fchmod(temp.fd, existing.st_mode & 07777) != 0) ec = last_error();
  }
  if (!ec) ec = write_all(temp.fd, data);
  if (!ec && ::fsync(temp.fd) != 0) ec = last_error();
  if (!ec && ::close(temp.release()) != 0) ec = last_error();
  if (!ec && ::rename(temp_path.c_str(), target.c_str()) != 0) ec = last_error();
  if (ec) {
    ::unlink(temp_path.c_str());
    return ec;
  }
  sync_dir(target.parent_path());
  return {};
}

}  // namespace tovals
