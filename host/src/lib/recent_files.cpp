/*
 * Keeps a list of recently used files as JSON on disk, newest first. A caller finds the store's
 * path with resolve_recent_files, loads the list, passes it through with_recent_file and saves the
 * result. The list travels by value and nothing is held between these calls.
 */
#include "recent_files.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "file_io.h"

namespace tovals {
using nlohmann::ordered_json;

namespace {

ordered_json entries_to_json(const std::vector<RecentEntry>& entries) {
  // Starting from array() makes an empty list come out as [] rather than null.
  ordered_json list = ordered_json::array();
  for (const auto& entry : entries) list.push_back({{"path", entry.path}, {"ts", entry.ts}});
  return list;
}

}  // namespace

// With XDG_DATA_HOME unset, HOME "/home/u" and identifier "app", `file` becomes
// /home/u/.local/share/app/recent_files.json. On an error `file` is left as it was.
std::string resolve_recent_files(const EnvLookup& getenv, const std::string& identifier, std::string& file) {
  std::string base;
  std::string xdg = getenv("XDG_DATA_HOME");
  std::string home = getenv("HOME");
  // Relative values are ignored, as the XDG base directory rules ask.
  if (!xdg.empty() && xdg.front() == '/') {
    base = xdg;
  } else if (!home.empty() && home.front() == '/') {
    base = home + "/.local/share";
  } else {
    return "could not resolve app data dir: neither XDG_DATA_HOME nor HOME is an absolute path";
  }
  std::string dir = base + "/" + identifier;
  if (auto ec = create_dirs(dir)) return "could not create app data dir " + dir + ": " + ec.message();
  file = dir + "/" + RECENT_FILES_NAME;
  return "";
}

std::vector<RecentEntry> load_recent_files(const std::string& file) {
  std::string text;
  if (read_whole_file(file, text)) return {};
  // With exceptions off, malformed text gives a discarded value; that is not an object, so the
  // next check covers it too.
  auto root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return {};
  auto it = root.find("entries");
  if (it == root.end() || !it->is_array()) return {};
  std::vector<RecentEntry> entries;
  for (const auto& item : *it) {
    // An odd entry is skipped rather than losing the whole list.
    if (!item.is_object()) continue;
    auto path = item.find("path");
    auto ts = item.find("ts");
    if (path == item.end() || !path->is_string() || ts == item.end() || !ts->is_string()) continue;
    entries.push_back({path->get<std::string>(), ts->get<std::string>()});
  }
  return entries;
}

// Throws when a path is not valid UTF-8; save_recent_files turns that into error text before it
// touches the store.
std::string format_recent_files(const std::vector<RecentEntry>& entries) {
  ordered_json root = {{"entries", entries_to_json(entries)}};
  return root.dump(2);
}

// Here invalid UTF-8 is replaced by U+FFFD instead of throwing.
std::string recent_entries_json(const std::vector<RecentEntry>& entries) {
  return entries_to_json(entries).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string save_recent_files(const std::string& file, const std::vector<RecentEntry>& entries) {
  std::string text;
  try {
    text = format_recent_files(entries);
  } catch (const std::exception& e) {
    return std::string("could not serialize recent files: ") + e.what();
  }
  if (auto ec = write_file_replacing(file, text)) return "could not write recent files: " + ec.message();
  return "";
}

// Adding b to [a, b, c] gives [b, a, c]; an eleventh path pushes out the last one.
std::vector<RecentEntry> with_recent_file(std::vector<RecentEntry> entries, const std::string& path,
                                          const std::string& ts) {
  std::erase_if(entries, [&](const RecentEntry& entry) { return entry.path == path; });
  entries.insert(entries.begin(), RecentEntry{path, ts});
  if (entries.size() > MAX_RECENT_FILES) entries.resize(MAX_RECENT_FILES);
  return entries;
}

std::string utc_timestamp(std::time_t when) {
  std::tm parts{};
  gmtime_r(&when, &parts);
  // The text takes 20 characters and a terminator, e.g. 1970-01-01T00:00:00Z for 0.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace tovals
