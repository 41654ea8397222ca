#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "file_io.h"
#include "test_support.h"

namespace tovals {
namespace {

using nlohmann::json;
using testing::listing;
using testing::slurp;
using testing::spit;
using testing::TempDir;

class FileCommands : public ::testing::Test {
 protected:
  CommandOutcome run(std::string_view name, const json& args) {
    return run_command(testing::test_environment(state_), name, args);
  }
  void expect_error(const CommandOutcome& outcome, const std::string& error) {
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, error);
  }
  AppState state_;
  TempDir dir_;
};

TEST_F(FileCommands, ReadsTextAndBytes) {
  const std::string text = "{\n  \"name\": \"Zürich € 𝄞\",\n  \"q\": \"a\\\"b\"\n}";
  spit(dir_ / "doc.tovals", text);
  auto read = run("read_tovals_file", {{"path", dir_ / "doc.tovals"}});
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(json::parse(read.value_json), text);

  spit(dir_ / "book.xlsx", std::string("PK\x03\x04\x00\xff", 6));
  for (const char* command : {"read_xlsx_file", "read_docx_file"}) {
    auto bytes = run(command, {{"path", dir_ / "book.xlsx"}});
    ASSERT_TRUE(bytes.ok) << bytes.error;
    EXPECT_EQ(bytes.value_json, "[80,75,3,4,0,255]") << command;
  }
  spit(dir_ / "empty.xlsx", "");
  EXPECT_EQ(run("read_xlsx_file", {{"path", dir_ / "empty.xlsx"}}).value_json, "[]");
}

TEST_F(FileCommands, ReadFailuresNameThePathAndTheSystemError) {
  const std::string missing = dir_ / "nope/missing.tovals";
  for (const char* command : {"read_tovals_file", "read_xlsx_file", "read_docx_file"})
    expect_error(run(command, {{"path", missing}}), "could not read " + missing + ": No such file or directory");

  expect_error(run("read_xlsx_file", {{"path", dir_.path().string()}}),
               "could not read " + dir_.path().string() + ": Is a directory");

  spit(dir_ / "latin1.tovals", "caf\xe9");
  expect_error(run("read_tovals_file", {{"path", dir_ / "latin1.tovals"}}),
               "could not read " + (dir_ / "latin1.tovals") + ": stream did not contain valid UTF-8");
  // The byte readers do not care about encodings.
  EXPECT_EQ(run("read_xlsx_file", {{"path", dir_ / "latin1.tovals"}}).value_json, "[99,97,102,233]");
}

TEST_F(FileCommands, AFileChangedWhileItIsReadFailsTheRead) {
  const std::string path = dir_ / "book.xlsx";
  const std::string original(200000, 'x');  // several chunks
  const struct {
    const char* what;
    std::function<void()> change;
    bool fails;
  } cases[] = {
      {"left alone", [] {}, false},
      {"grown", [&] { std::ofstream(path, std::ios::app) << "more"; }, true},
      {"cut short", [&] { ::truncate(path.c_str(), 10); }, true},
      {"rewritten in place, same size",
       [&] {
         std::fstream(path, std::ios::in | std::ios::out) << "y";
         const struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};  // a different modification time
         ::utimensat(AT_FDCWD, path.c_str(), times, 0);
       },
       true},
      // The open descriptor still reads the whole old file: nothing mixed.
      {"deleted", [&] { std::filesystem::remove(path); }, false},
      {"replaced by a rename", [&] { spit(dir_ / "new.xlsx", "new"); std::filesystem::rename(dir_ / "new.xlsx", path); }, false},
  };
  for (const auto& c : cases) {
    spit(path, original);
    bool changed = false;
    std::string out;
    const std::error_code ec = read_whole_file(path, out, std::size_t{1} << 30, [&] {
      if (!std::exchange(changed, true)) c.change();
    });
    if (c.fails) {
      EXPECT_EQ(ec.message(), "the file changed while it was read; try again") << c.what;
      EXPECT_TRUE(out.empty()) << c.what;
    } else {
      EXPECT_FALSE(ec) << c.what << ": " << ec.message();
      EXPECT_EQ(out, original) << c.what;
    }
  }
}

TEST(Utf8Check, AcceptsWellFormedAndRejectsEverythingElse) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xc3\xa9", true},              // é
      {"\xe2\x82\xac", true},          // €
      {"\xf0\x9d\x84\x9e", true},      // U+1D11E
      {"\xf4\x8f\xbf\xbf", true},      // U+10FFFF
      {"\x80", false},                 // stray continuation byte
      {"\xc0\x80", false},             // overlong NUL
      {"\xe0\x80\xaf", false},         // overlong
      {"\xed\xa0\x80", false},         // surrogate
      {"\xf4\x90\x80\x80", false},     // above U+10FFFF
      {"\xf5\x80\x80\x80", false},
      {"\xe2\x82", false},             // cut short at the end
      {"\xe2\x28\xa1", false},         // bad continuation
      {"ok \xc3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
}

TEST_F(FileCommands, WritesCreateMissingFoldersAndRoundTrip) {
  const std::string deep = dir_ / "one/two/book.tovals";
  auto wrote = run("write_tovals_file", {{"path", deep}, {"contents", "{\"é\": 1}"}});
  ASSERT_TRUE(wrote.ok) << wrote.error;
  EXPECT_EQ(wrote.value_json, "null");
  EXPECT_EQ(slurp(deep), "{\"é\": 1}");

  const std::string xlsx = dir_ / "a/b/book.xlsx";
  ASSERT_TRUE(run("write_xlsx_file", {{"path", xlsx}, {"contents", {0, 1, 127, 128, 255}}}).ok);
  EXPECT_EQ(slurp(xlsx), std::string("\x00\x01\x7f\x80\xff", 5));

  // Replacing shrinks the file: nothing of the old content survives.
  ASSERT_TRUE(run("write_xlsx_file", {{"path", xlsx}, {"contents", json::array()}}).ok);
  EXPECT_TRUE(std::filesystem::exists(xlsx));
  EXPECT_EQ(std::filesystem::file_size(xlsx), 0u);
  EXPECT_EQ(listing(dir_.path() / "a/b"), std::vector<std::string>{"book.xlsx"});
}

TEST_F(FileCommands, BareFileNameIsRelativeToWorkingDirectory) {
  auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  auto wrote = run("write_tovals_file", {{"path", "bare.tovals"}, {"contents", "x"}});
  auto read = run("read_tovals_file", {{"path", "bare.tovals"}});
  std::filesystem::current_path(previous);
  ASSERT_TRUE(wrote.ok) << wrote.error;
  EXPECT_EQ(slurp(dir_ / "bare.tovals"), "x");
  EXPECT_EQ(read.value_json, "\"x\"");
}

TEST_F(FileCommands, FailedWritesLeaveThePreviousFileAndNoTemporaryFile) {
  // The target is a folder: nothing can be renamed over it.
  std::filesystem::create_directory(dir_ / "folder.tovals");
  expect_error(run("write_tovals_file", {{"path", dir_ / "folder.tovals"}, {"contents", "x"}}),
               "could not write " + (dir_ / "folder.tovals") + ": Is a directory");

  // The parent path runs through a regular file.
  spit(dir_ / "plain", "keep");
  auto through_file = run("write_xlsx_file", {{"path", dir_ / "plain/sub/book.xlsx"}, {"contents", {1}}});
  EXPECT_FALSE(through_file.ok);
  EXPECT_TRUE(through_file.error.starts_with("could not create parent dir " + (dir_ / "plain/sub") + ": "))
      << through_file.error;

  // The disk "fills up" halfway through the new content.
  const std::string target = dir_ / "book.tovals";
  const std::string previous(3000, 'p');
  spit(target, previous);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4096;
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  auto too_big = run("write_tovals_file", {{"path", target}, {"contents", std::string(100000, 'n')}});
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  expect_error(too_big, "could not write " + target + ": File too large");

  EXPECT_EQ(slurp(target), previous);
  EXPECT_EQ(slurp(dir_ / "plain"), "keep");
  EXPECT_EQ(listing(dir_.path()), (std::vector<std::string>{"book.tovals", "folder.tovals", "plain"}));
}

TEST_F(FileCommands, ReplacingKeepsPermissionsAndFollowsSymlinks) {
  const std::string real = dir_ / "real.tovals";
  spit(real, "old");
  ::chmod(real.c_str(), 0640);
  std::filesystem::create_directory(dir_ / "links");
  std::filesystem::create_symlink("../real.tovals", dir_ / "links/relative.tovals");
  std::filesystem::create_symlink(dir_ / "links/relative.tovals", dir_ / "chained.tovals");

  ASSERT_TRUE(run("write_tovals_file", {{"path", dir_ / "chained.tovals"}, {"contents", "new"}}).ok);
  EXPECT_EQ(slurp(real), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "chained.tovals"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "links/relative.tovals"));
  struct stat st;
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A new file gets the usual permissions for the process's umask.
  mode_t mask = ::umask(022);
  ASSERT_TRUE(run("write_tovals_file", {{"path", dir_ / "fresh.tovals"}, {"contents", ""}}).ok);
  ::umask(mask);
  ASSERT_EQ(::stat((dir_ / "fresh.tovals").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);

  // The temporary name stays within the file system's limit for a long target name.
  const std::string long_name = dir_ / (std::string(245, 'n') + ".tovals");
  ASSERT_TRUE(run("write_tovals_file", {{"path", long_name}, {"contents", "long"}}).ok);
  EXPECT_EQ(slurp(long_name), "long");

  // A dangling link gets its target created.
  std::filesystem::create_symlink("later.tovals", dir_ / "dangling.tovals");
  ASSERT_TRUE(run("write_tovals_file", {{"path", dir_ / "dangling.tovals"}, {"contents", "made"}}).ok);
  EXPECT_EQ(slurp(dir_ / "later.tovals"), "made");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "dangling.tovals"));
}

TEST_F(FileCommands, ArgumentsAreCheckedBeforeTheCommandRuns) {
  struct Case {
    const char* command;
    json args;
    const char* error;
  };
  const Case cases[] = {
      {"write_tovals_file", {{"path", "x"}}, "command write_tovals_file: missing argument contents"},
      {"write_tovals_file", {{"contents", "x"}}, "command write_tovals_file: missing argument path"},
      {"write_tovals_file", {{"path", "x"}, {"contents", {1, 2}}},
       "command write_tovals_file: argument contents must be a string"},
      {"read_xlsx_file", {{"path", 7}}, "command read_xlsx_file: argument path must be a string"},
      {"read_tovals_file", {{"path", nullptr}}, "command read_tovals_file: argument path must be a string"},
      {"write_xlsx_file", {{"path", "x"}, {"contents", "PK"}},
       "command write_xlsx_file: argument contents must be an array of integers 0-255"},
      {"write_xlsx_file", {{"path", "x"}, {"contents", {1, 256}}},
       "command write_xlsx_file: argument contents must be an array of integers 0-255"},
      {"write_xlsx_file", {{"path", "x"}, {"contents", {-1}}},
       "command write_xlsx_file: argument contents must be an array of integers 0-255"},
      {"write_xlsx_file", {{"path", "x"}, {"contents", {1.5}}},
       "command write_xlsx_file: argument contents must be an array of integers 0-255"},
      {"write_xlsx_file", {{"path", "x"}, {"contents", {"1"}}},
       "command write_xlsx_file: argument contents must be an array of integers 0-255"},
      {"set_current_path", json::object(), "command set_current_path: missing argument path"},
      {"set_current_path", {{"path", false}}, "command set_current_path: argument path must be a string or null"},
      {"open_url", {{"href", "http://x"}}, "command open_url: missing argument url"},
      {"recent_files_get", json::array(), "command recent_files_get: arguments must be an object"},
      {"read_tovals_file", "path", "command read_tovals_file: arguments must be an object"},
      {"delete_file", {{"path", "x"}}, "unknown command: delete_file"},
      {"READ_TOVALS_FILE", {{"path", "x"}}, "unknown command: READ_TOVALS_FILE"},
      {"", json::object(), "unknown command: "},
  };
  for (const auto& c : cases) {
    auto outcome = run(c.command, c.args);
    EXPECT_FALSE(outcome.ok) << c.command;
    EXPECT_EQ(outcome.error, c.error);
  }
  // Nothing was written by the refused writes.
  EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST(CommandNames, ExactlyTheTwelve) {
  for (const char* name : {"read_tovals_file", "read_xlsx_file", "read_docx_file", "write_tovals_file",
                           "write_xlsx_file", "recent_files_get", "recent_files_add", "recent_files_clear",
                           "set_current_path", "get_current_path", "print_file", "open_url"})
    EXPECT_TRUE(is_command(name)) << name;
  for (const char* name : {"", "open", "open_url ", "Open_url", "set_title"}) EXPECT_FALSE(is_command(name)) << name;
}

TEST_F(FileCommands, ExtraArgumentsAreIgnored) {
  auto wrote = run("write_tovals_file", {{"path", dir_ / "x.tovals"}, {"contents", "c"}, {"mode", 1}});
  EXPECT_TRUE(wrote.ok) << wrote.error;
}

}  // namespace
}  // namespace tovals
