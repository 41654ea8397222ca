/*
 * Runs the open_url and print_file commands against a shell script that stands in for the desktop
 * opener. The script writes its arguments to opener-argv in the test's temp folder, then runs a
 * tail of shell code picked by the test. That tail sets the exit code, signal or delay, and the
 * tests compare the command's outcome with the files the script left behind. The record outlives a
 * call, so a test that repeats calls must delete it when it needs fresh evidence.
 */
#include <fcntl.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "system_open.h"
#include "test_support.h"

namespace tovals {
namespace {

using nlohmann::json;
using testing::TempDir;

class SystemOpen : public ::testing::Test {
 protected:
  // Rewrites the script on each call, so one test can try several tails in turn.
  CommandOutcome open_url(const std::string& url, const std::string& tail = "exit 0") {
    auto env = testing::test_environment(state_, {}, testing::write_fake_opener(dir_, tail));
    return run_command(env, "open_url", {{"url", url}});
  }
  CommandOutcome print(const std::string& path, const std::string& tail) {
    auto env = testing::test_environment(state_, {}, testing::write_fake_opener(dir_, tail));
    return run_command(env, "print_file", {{"path", path}});
  }
  bool opener_ran() { return std::filesystem::exists(dir_ / "opener-argv"); }
  std::vector<std::string> opener_args() { return testing::recorded_opener_argv(dir_); }

  AppState state_;
  TempDir dir_;
};

TEST_F(SystemOpen, OpensAllowedLinksTrimmedAndAsOneLiteralArgument) {
  struct Case {
    std::string given;
    std::string handed;
  };
  const Case cases[] = {
      {"  https://example.com/a b \n", "https://example.com/a b"},
      {"\xc2\xa0\thttp://example.com\xe3\x80\x80", "http://example.com"},  // no-break and ideographic spaces
      {"HTTPS://Example.COM/Path", "HTTPS://Example.COM/Path"},
      {"MailTo:someone@example.com?subject=Hi there", "MailTo:someone@example.com?subject=Hi there"},
      {"file:///tmp/a%20b.xlsx", "file:///tmp/a%20b.xlsx"},
      {"http://x/?a=1&b=2|c^d;e $(touch pwned) `id` \"q\" 'r' %PATH% \\", 
       "http://x/?a=1&b=2|c^d;e $(touch pwned) `id` \"q\" 'r' %PATH% \\"},
  };
  for (const auto& c : cases) {
    // Without this, a call that started nothing could pass on the previous case's record.
    std::filesystem::remove(dir_ / "opener-argv");
    auto outcome = open_url(c.given);
    ASSERT_TRUE(outcome.ok) << c.given << ": " << outcome.error;
    EXPECT_EQ(outcome.value_json, "null");
    // A one-element vector also proves the URL was not split at its spaces.
    EXPECT_EQ(opener_args(), std::vector<std::string>{c.handed});
  }
  // Had a shell expanded $(touch pwned), the file would land in the working directory, so both
  // places are checked.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(SystemOpen, RefusesOtherSchemesWithoutStartingAnything) {
  for (const std::string url : {"javascript:alert(1)", " JavaScript:alert(1) ", "ftp://example.com/f", "example.com",
                                "www.example.com/http:", "", "   ", "data:text/html,x", "https//x", "fil:x"}) {
    auto outcome = open_url(url);
    EXPECT_FALSE(outcome.ok);
    // The message quotes the trimmed URL: " JavaScript:alert(1) " is reported without its outer
    // spaces but with its case kept.
    EXPECT_EQ(outcome.error, "refusing to open URL with disallowed scheme: " + std::string(trim_white_space(url)));
  }
  // One check after the loop is enough, because nothing in the loop deletes the record.
  EXPECT_FALSE(opener_ran());
}

TEST_F(SystemOpen, ReportsOpenerFailures) {
  EXPECT_EQ(open_url("https://x", "exit 3").error, "shell open exited with exit code: 3");
  // $$ is the script's own process id, so it kills itself and ends by signal 9 instead of an exit
  // code.
  EXPECT_EQ(open_url("https://x", "kill -KILL $$").error, "shell open exited with signal: 9");

  auto env = testing::test_environment(state_, {}, dir_ / "missing-opener");
  EXPECT_EQ(run_command(env, "open_url", {{"url", "https://x"}}).error,
            "could not invoke shell open: No such file or directory");
  EXPECT_EQ(run_command(env, "print_file", {{"path", "/tmp/x.pdf"}}).error,
            "could not invoke print: No such file or directory");
}

TEST_F(SystemOpen, DoesNotWaitForAnOpenerThatStays) {
  // exec turns the shell itself into sleep, and the redirects keep it from holding the test's
  // output open.
  std::string opener = testing::write_fake_opener(dir_, "exec sleep 3 >/dev/null 2>&1");
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(open_link(opener, "https://x", std::chrono::milliseconds(100)), "");
  // The opener lives 3 s and the wait is 100 ms, so a call that waited for its end would break the
  // 2 s limit.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  // The opener is still running, so give it time to record its arguments on a busy machine.
  for (int i = 0; i < 500 && opener_args().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(opener_args(), std::vector<std::string>{"https://x"});
}

TEST_F(SystemOpen, PrintWaitsAndReportsTheExitStatus) {
  const std::string path = dir_ / "report & notes; $(x).pdf";
  // The delay makes a print that returned early miss the finished file.
  auto done = print(path, "sleep 0.2; echo done > '" + (dir_ / "finished") + "'");
  ASSERT_TRUE(done.ok) << done.error;
  EXPECT_EQ(done.value_json, "null");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "finished"));  // answered only after the opener ended
  EXPECT_EQ(opener_args(), std::vector<std::string>{path});

  EXPECT_EQ(print(path, "exit 1").error, "print command exited with exit code: 1");
  // 255 is the highest exit status a process can report here.
  EXPECT_EQ(print(path, "exit 255").error, "print command exited with exit code: 255");
  EXPECT_EQ(print(path, "kill -TERM $$").error, "print command exited with signal: 15");
}

TEST_F(SystemOpen, ChildInheritsNoExtraDescriptors) {
  int leaked = ::open(dir_.path().c_str(), O_RDONLY);  // deliberately without close-on-exec
  ASSERT_GE(leaked, 0);
  // The script expands $$ to its own id, so with descriptor 7 it looks for /proc/<its pid>/fd/7.
  std::string probe = "/proc/$$/fd/" + std::to_string(leaked);
  auto outcome = open_url("https://x", "if [ -e " + probe + " ]; then echo leaked; else echo clean; fi > '" +
                                           (dir_ / "fds") + "'");
  ::close(leaked);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(testing::slurp(dir_ / "fds"), "clean\n");
}

}  // namespace
}  // namespace tovals
