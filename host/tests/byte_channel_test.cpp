#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "byte_channel.h"
#include "commands.h"
#include "file_io.h"
#include "test_support.h"

namespace tovals {
namespace {

using nlohmann::json;
using testing::slurp;
using testing::spit;
using testing::TempDir;

class ByteChannel : public ::testing::Test {
 protected:
  ByteReply request(const std::string& command, std::string body) {
    return run_byte_request(testing::test_environment(state_), "/__bytes/" + command, std::move(body));
  }
  static std::string write_body(const json& head, const std::string& bytes) { return head.dump() + "\n" + bytes; }
  AppState state_;
  TempDir dir_;
};

const std::string kAwkwardBytes("PK\x03\x04\n\x00\xff\r\n{\"x\":1}\n", 17);

TEST_F(ByteChannel, ReadsFileBytesRaw) {
  spit(dir_ / "book.xlsx", kAwkwardBytes);
  for (const char* command : {"read_xlsx_file", "read_docx_file"}) {
    auto reply = request(command, json{{"path", dir_ / "book.xlsx"}}.dump());
    EXPECT_EQ(reply.status, 200) << command;
    EXPECT_EQ(reply.content_type, "application/octet-stream");
    EXPECT_EQ(reply.body, kAwkwardBytes);
  }
  spit(dir_ / "empty.xlsx", "");
  auto empty = request("read_xlsx_file", json{{"path", dir_ / "empty.xlsx"}}.dump());
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, "");
}

TEST_F(ByteChannel, WritesTheBytesAfterTheHeadAndReplacesTheFile) {
  const std::string path = dir_ / "out dir/new.xlsx";
  auto reply = request("write_xlsx_file", write_body({{"path", path}}, kAwkwardBytes));
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body, "null");
  EXPECT_EQ(slurp(path), kAwkwardBytes);

  ASSERT_EQ(request("write_xlsx_file", write_body({{"path", path}}, "")).status, 200);
  EXPECT_EQ(slurp(path), "");
}

// The document's text both ways, as the JSON bridge carries it: the same text, the same checks.
TEST_F(ByteChannel, CarriesTheDocumentsTextRaw) {
  const std::string text = "{\n  \"name\": \"Zürich \\\"Q1\\\"\",\n  \"sheets\": {}\n}";
  const std::string path = dir_ / "new dir/book.tovals";
  auto written = request("write_tovals_file", write_body({{"path", path}}, text));
  ASSERT_EQ(written.status, 200) << written.body;
  EXPECT_EQ(written.body, "null");
  EXPECT_EQ(slurp(path), text);

  auto read = request("read_tovals_file", json{{"path", path}}.dump());
  EXPECT_EQ(read.status, 200);
  EXPECT_EQ(read.content_type, "text/plain; charset=utf-8");
  EXPECT_EQ(read.body, text);
  // Over the bridge the same command still answers a string.
  CommandOutcome bridged = run_command(testing::test_environment(state_), "read_tovals_file", {{"path", path}});
  ASSERT_TRUE(bridged.ok);
  EXPECT_EQ(json::parse(bridged.value_json), text);

  spit(dir_ / "latin1.tovals", "{\"name\": \"Z\xfcrich\"}");
  auto bad = request("read_tovals_file", json{{"path", dir_ / "latin1.tovals"}}.dump());
  EXPECT_EQ(bad.status, 500);
  EXPECT_EQ(bad.body, "could not read " + (dir_ / "latin1.tovals") + ": stream did not contain valid UTF-8");
  // Text that is not UTF-8 is refused before anything is written.
  auto refused = request("write_tovals_file", write_body({{"path", path}}, "{\"a\": \"\xff\"}"));
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, "command write_tovals_file: the contents are not UTF-8 text");
  EXPECT_EQ(slurp(path), text);
}

TEST_F(ByteChannel, CommandFailuresCarryTheBridgesOwnErrorTexts) {
  spit(dir_ / "blocker", "a file, not a folder");
  const std::string missing = dir_ / "missing.xlsx";
  const std::string blocked = dir_ / "blocker/out.xlsx";
  struct Case {
    std::string command;
    json args;
    std::string body;
  };
  const Case cases[] = {
      {"read_xlsx_file", {{"path", missing}}, json{{"path", missing}}.dump()},
      {"read_docx_file", json::object(), "{}"},
      {"read_xlsx_file", {{"path", 7}}, R"({"path":7})"},
      {"read_xlsx_file", json::array(), "[]"},
      {"write_xlsx_file", {{"path", blocked}, {"contents", json::binary({1, 2})}},
       write_body({{"path", blocked}}, "\x01\x02")},
      {"write_xlsx_file", {{"contents", json::binary({1})}}, write_body(json::object(), "\x01")},
      {"write_tovals_file", {{"path", dir_ / "blocker/out.tovals"}, {"contents", "{}"}},
       write_body({{"path", dir_ / "blocker/out.tovals"}}, "{}")},
      {"read_tovals_file", {{"path", dir_ / "missing.tovals"}}, json{{"path", dir_ / "missing.tovals"}}.dump()},
  };
  for (const auto& c : cases) {
    CommandOutcome expected = run_command(testing::test_environment(state_), c.command, c.args);
    ASSERT_FALSE(expected.ok) << c.body;
    auto reply = request(c.command, c.body);
    EXPECT_EQ(reply.status, 500) << c.body;
    EXPECT_EQ(reply.body, expected.error) << c.body;
  }
  EXPECT_EQ(slurp(dir_ / "blocker"), "a file, not a folder");
}

TEST_F(ByteChannel, RefusesWhatIsNotAChannelRequest) {
  struct Case {
    std::string path;
    std::string body;
    std::string error;
  };
  const Case cases[] = {
      {"/index.html", "{}", "not a byte channel request: /index.html"},
      {"/__bytes/recent_files_get", "{}", "the byte channel does not carry the command recent_files_get"},
      {"/__bytes/get_current_path", "{}", "the byte channel does not carry the command get_current_path"},
      {"/__bytes/", "{}", "the byte channel does not carry the command "},
      {"/__bytes/read_xlsx_file", "{\"path\":", "command read_xlsx_file: the arguments are not JSON text"},
      {"/__bytes/read_xlsx_file", "", "command read_xlsx_file: the arguments are not JSON text"},
      {"/__bytes/write_xlsx_file", R"({"path":"a.xlsx"})", "command write_xlsx_file: the request has no contents"},
      {"/__bytes/write_tovals_file", R"({"path":"a.tovals"})", "command write_tovals_file: the request has no contents"},
      {"/__bytes/write_xlsx_file", "{\"path\":\n\"a\"}\nxx", "command write_xlsx_file: the arguments are not JSON text"},
      {"/__bytes/write_xlsx_file", R"({"path":"a.xlsx","contents":[1]})" "\nxx",
       "command write_xlsx_file: contents must travel after the arguments"},
  };
  for (const auto& c : cases) {
    auto reply = run_byte_request(testing::test_environment(state_), c.path, c.body);
    EXPECT_EQ(reply.status, 400) << c.path << " " << c.body;
    EXPECT_EQ(reply.body, c.error);
  }
  EXPECT_TRUE(testing::listing(dir_.path()).empty());
}

TEST(ReadWholeFile, RefusesAFileAboveTheLimitWithoutReadingIt) {
  TempDir dir;
  spit(dir / "big", std::string(1000, 'x'));
  std::string out = "stale";
  EXPECT_EQ(read_whole_file(dir / "big", out, 999), std::errc::file_too_large);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(read_whole_file(dir / "big", out, 1000));
  EXPECT_EQ(out.size(), 1000u);
}

}  // namespace
}  // namespace tovals
