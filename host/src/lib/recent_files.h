#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace tovals {

struct RecentEntry {
  std::string path;
  std::string ts;  // UTC, "YYYY-MM-DDTHH:MM:SSZ"
  bool operator==(const RecentEntry&) const = default;
};

inline constexpr std::size_t MAX_RECENT_FILES = 10;
inline constexpr const char* RECENT_FILES_NAME = "recent_files.json";

using EnvLookup = std::function<std::string(const char*)>;  // "" = unset

// Finds the per-user data folder and creates it when missing; sets `file` to the store's path.
// Returns the error text, or "" on success.
std::string resolve_recent_files(const EnvLookup& getenv, const std::string& identifier, std::string& file);

// A missing, unreadable or malformed store reads as an empty list (it is replaced at the next save).
std::vector<RecentEntry> load_recent_files(const std::string& file);

// Replaces the store; the previous file survives any failure. Returns the error text, or "".
std::string save_recent_files(const std::string& file, const std::vector<RecentEntry>& entries);

// Puts `path` at the front (dropping an entry with exactly that path) and keeps the newest ten.
std::vector<RecentEntry> with_recent_file(std::vector<RecentEntry> entries, const std::string& path,
                                          const std::string& ts);

std::string utc_timestamp(std::time_t when);

// The store's text: two-space indentation, `path` before `ts`, no trailing line break.
std::string format_recent_files(const std::vector<RecentEntry>& entries);

// The list as a compact JSON array, as the commands answer it.
std::string recent_entries_json(const std::vector<RecentEntry>& entries);

}  // namespace tovals
