#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app_state.h"
#include "commands.h"

namespace tovals::testing {

namespace fs = std::filesystem;

// A fresh folder under the system temp dir, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tovals-host-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

inline std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void spit(const fs::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

// Names of the entries in `dir`, for spotting left-over temporary files.
inline std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A stand-in for xdg-open: records its arguments NUL-separated in `argv_file`, then runs `tail`.
inline std::string write_fake_opener(const TempDir& dir, const std::string& tail = "exit 0") {
  std::string script = dir / "fake-opener";
  std::string argv_file = dir / "opener-argv";
  spit(script, "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + argv_file + "'\n" + tail + "\n");
  ::chmod(script.c_str(), 0755);
  return script;
}

inline std::vector<std::string> recorded_opener_argv(const TempDir& dir) {
  std::string data = slurp(dir / "opener-argv");
  std::vector<std::string> args;
  std::string current;
  for (char c : data) {
    if (c == '\0') {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return args;
}

// A command environment whose lookups see only `vars` and whose opener is `opener`.
inline CommandEnvironment test_environment(AppState& state, std::map<std::string, std::string> vars = {},
                                           std::string opener = "/nonexistent/opener") {
  CommandEnvironment env = default_command_environment(state);
  env.getenv = [vars = std::move(vars)](const char* key) {
    auto it = vars.find(key);
    return it == vars.end() ? std::string() : it->second;
  };
  env.opener = std::move(opener);
  return env;
}

}  // namespace tovals::testing
