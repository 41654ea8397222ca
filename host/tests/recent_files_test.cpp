#include <regex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "recent_files.h"
#include "test_support.h"

namespace tovals {
namespace {

using nlohmann::json;
using testing::slurp;
using testing::spit;
using testing::TempDir;

constexpr const char* kId = "com.example.test";

class RecentFiles : public ::testing::Test {
 protected:
  RecentFiles() : env_(testing::test_environment(state_, {{"XDG_DATA_HOME", dir_ / "data"}})) {
    env_.identifier = kId;
  }
  json run(std::string_view name, const json& args = json::object()) {
    auto outcome = run_command(env_, name, args);
    EXPECT_TRUE(outcome.ok) << outcome.error;
    return outcome.ok ? json::parse(outcome.value_json) : json();
  }
  std::vector<std::string> paths(const json& list) {
    std::vector<std::string> out;
    for (const auto& entry : list) out.push_back(entry.at("path"));
    return out;
  }
  std::string folder() { return dir_ / (std::string("data/") + kId); }
  std::string store() { return folder() + "/recent_files.json"; }

  AppState state_;
  TempDir dir_;
  CommandEnvironment env_;
};

TEST_F(RecentFiles, FirstLaunchCreatesTheFolderButNotTheFile) {
  EXPECT_EQ(run("recent_files_get"), json::array());
  EXPECT_TRUE(std::filesystem::is_directory(folder()));
  EXPECT_FALSE(std::filesystem::exists(store()));
}

TEST_F(RecentFiles, AddMovesToFrontAndKeepsTheNewestTen) {
  for (int i = 1; i <= 3; ++i) run("recent_files_add", {{"path", "/docs/" + std::to_string(i) + ".tovals"}});
  auto list = run("recent_files_add", {{"path", "/docs/1.tovals"}});
  EXPECT_EQ(paths(list), (std::vector<std::string>{"/docs/1.tovals", "/docs/3.tovals", "/docs/2.tovals"}));
  EXPECT_EQ(run("recent_files_get"), list);

  for (int i = 4; i <= 11; ++i) list = run("recent_files_add", {{"path", "/docs/" + std::to_string(i) + ".tovals"}});
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.front().at("path"), "/docs/11.tovals");
  EXPECT_EQ(list.back().at("path"), "/docs/3.tovals");  // 2 was the oldest and dropped

  std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
  for (const auto& entry : list) EXPECT_TRUE(std::regex_match(entry.at("ts").get<std::string>(), stamp));
}

TEST_F(RecentFiles, PathsDifferingOnlyInCaseAreDistinct) {
  run("recent_files_add", {{"path", "/Docs/Book.xlsx"}});
  auto list = run("recent_files_add", {{"path", "/docs/book.xlsx"}});
  EXPECT_EQ(paths(list), (std::vector<std::string>{"/docs/book.xlsx", "/Docs/Book.xlsx"}));
}

TEST_F(RecentFiles, BadStoreReadsAsEmptyAndIsReplacedByTheNextAdd) {
  std::filesystem::create_directories(folder());
  for (const char* bad : {"{not json", "[]", "{\"entries\": 5}", "{\"other\": []}"}) {
    spit(store(), bad);
    EXPECT_EQ(run("recent_files_get"), json::array()) << bad;
    EXPECT_EQ(slurp(store()), bad);  // reading leaves it alone
  }
  auto list = run("recent_files_add", {{"path", "/a.tovals"}});
  EXPECT_EQ(paths(list), std::vector<std::string>{"/a.tovals"});
  EXPECT_EQ(json::parse(slurp(store())).at("entries").size(), 1u);

  // Odd entries are skipped, good ones kept.
  spit(store(), R"({"entries": [{"path": "/ok", "ts": "2024-01-02T03:04:05Z"}, {"path": 1}, "x"]})");
  EXPECT_EQ(paths(run("recent_files_get")), std::vector<std::string>{"/ok"});
}

TEST_F(RecentFiles, StoreHasTheExactLayout) {
  EXPECT_EQ(format_recent_files({}), "{\n  \"entries\": []\n}");
  EXPECT_EQ(format_recent_files({{"/home/u/Ä \"q\".tovals", "2024-05-06T07:08:09Z"}, {"b", "2024-01-01T00:00:00Z"}}),
            "{\n"
            "  \"entries\": [\n"
            "    {\n"
            "      \"path\": \"/home/u/Ä \\\"q\\\".tovals\",\n"
            "      \"ts\": \"2024-05-06T07:08:09Z\"\n"
            "    },\n"
            "    {\n"
            "      \"path\": \"b\",\n"
            "      \"ts\": \"2024-01-01T00:00:00Z\"\n"
            "    }\n"
            "  ]\n"
            "}");
  EXPECT_EQ(utc_timestamp(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(utc_timestamp(1709251199), "2024-02-29T23:59:59Z");

  run("recent_files_add", {{"path", "/x"}});
  auto outcome = run_command(env_, "recent_files_clear", json::object());
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.value_json, "null");
  EXPECT_EQ(slurp(store()), "{\n  \"entries\": []\n}");
  EXPECT_EQ(run("recent_files_get"), json::array());
}

TEST_F(RecentFiles, DataFolderFollowsXdgThenHome) {
  struct Case {
    std::map<std::string, std::string> vars;
    std::string folder;  // "" = cannot be resolved
  };
  const Case cases[] = {
      {{{"XDG_DATA_HOME", dir_ / "xdg"}, {"HOME", dir_ / "home"}}, dir_ / "xdg/" + kId},
      {{{"XDG_DATA_HOME", "relative/xdg"}, {"HOME", dir_ / "home"}}, dir_ / "home/.local/share/" + kId},
      {{{"HOME", dir_ / "home2"}}, dir_ / "home2/.local/share/" + kId},
      {{{"HOME", "relative"}}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    std::string file;
    std::string error = resolve_recent_files(
        [&](const char* key) {
          auto it = c.vars.find(key);
          return it == c.vars.end() ? std::string() : it->second;
        },
        kId, file);
    if (c.folder.empty()) {
      EXPECT_TRUE(error.starts_with("could not resolve app data dir: ")) << error;
    } else {
      EXPECT_EQ(error, "");
      EXPECT_EQ(file, c.folder + "/recent_files.json");
      EXPECT_TRUE(std::filesystem::is_directory(c.folder));
    }
  }
}

TEST_F(RecentFiles, FailuresUseTheStoreTextsAndKeepTheFile) {
  auto unresolved = testing::test_environment(state_);
  for (const char* command : {"recent_files_get", "recent_files_clear"}) {
    auto outcome = run_command(unresolved, command, json::object());
    EXPECT_TRUE(outcome.error.starts_with("could not resolve app data dir: ")) << outcome.error;
  }

  spit(dir_ / "blocker", "");
  auto blocked = testing::test_environment(state_, {{"XDG_DATA_HOME", dir_ / "blocker"}});
  blocked.identifier = kId;
  auto outcome = run_command(blocked, "recent_files_add", {{"path", "/a"}});
  EXPECT_TRUE(outcome.error.starts_with("could not create app data dir " + (dir_ / "blocker/") + kId + ": "))
      << outcome.error;

  // The store's name is taken by a folder: the write fails and the folder stays.
  std::filesystem::create_directories(store());
  outcome = run_command(env_, "recent_files_add", {{"path", "/a"}});
  EXPECT_EQ(outcome.error, "could not write recent files: Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(store()));
}

}  // namespace
}  // namespace tovals
