#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace tovals {

// Reads the whole file into `out`.
std::error_code read_whole_file(const std::string& path, std::string& out);

// The same, refusing (EFBIG, "File too large") a file of more than `limit` bytes before or while it is read,
// so an oversized file never fills the memory.
std::error_code read_whole_file(const std::string& path, std::string& out, std::size_t limit);

// A regular file whose size, modification time or identity differs after the read from before it was
// written to meanwhile: the bytes may mix old and new, so the read fails with this error instead.
// `after_chunk` runs after each chunk read (tests change the file there).
std::error_code read_whole_file(const std::string& path, std::string& out, std::size_t limit,
                                const std::function<void()>& after_chunk);
const std::error_category& file_read_category();
enum class FileReadError { changed_while_read = 1 };

bool is_valid_utf8(std::string_view text);

// The directory part of `path` ("" for a bare file name).
std::string parent_dir_of(const std::string& path);

// Creates `dir` and every missing ancestor; an existing directory is fine.
std::error_code create_dirs(const std::string& dir);

// Replaces the file at `path` with `data` without ever leaving a partly written file behind: the
// data goes to a temporary file in the same folder, is synced, then renamed over the target. A
// symlinked target is resolved so the file it points to is replaced, not the link. The existing
// file's permission bits are kept. On failure the temporary file is removed and the target is
// left untouched.
std::error_code write_file_replacing(const std::string& path, std::string_view data);

}  // namespace tovals
