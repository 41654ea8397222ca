/*
 * Checks the JSON text that page and host exchange: parsing requests, encoding replies and
 * carrying file contents as arrays of byte values. Parsed requests go on to run_command where the
 * test needs to see which side refuses an input. The last test sends a large file through the
 * whole path, to disk and back, and prints how long parsing and reading took.
 */
#include <chrono>
#include <iostream>
#include <random>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bridge_protocol.h"
#include "byte_json.h"
#include "commands.h"
#include "test_support.h"

namespace tovals {
namespace {

using nlohmann::json;

TEST(BridgeParse, ReadsRequests) {
  // Mixes blanks around tokens, an unknown member whose string holds a "}", escaped characters and
  // a nested object, none of which may confuse the parser.
  auto parsed = parse_bridge_request(
      " {\"kind\" : \"command\",\n \"name\":\"write_xlsx_file\", \"id\": [1, {\"x\": \"}\"}],"
      " \"args\": {\"path\": \"/t/\\u00e9 \\\"q\\\".xlsx\", \"contents\": [ 80 , 75,0,255 ], \"n\": {\"a\": [1]}}} ");
  ASSERT_TRUE(parsed.request) << parsed.error;
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.request->kind, BridgeRequest::Kind::Command);
  EXPECT_EQ(parsed.request->name, "write_xlsx_file");
  EXPECT_EQ(parsed.request->args.at("path"), "/t/é \"q\".xlsx");
  // The explicit length 4 is needed because the bytes contain a zero, where a plain literal would
  // end.
  EXPECT_EQ(bytes_of(parsed.request->args.at("contents")), std::string("PK\x00\xff", 4));
  EXPECT_EQ(parsed.request->args.at("n"), json::parse(R"({"a": [1]})"));

  // Here `name` comes before `kind`: the order of members does not matter.
  parsed = parse_bridge_request(R"({"name": "setTitle", "kind": "shell"})");
  ASSERT_TRUE(parsed.request) << parsed.error;
  EXPECT_EQ(parsed.request->kind, BridgeRequest::Kind::Shell);
  EXPECT_EQ(parsed.request->args, json::object());  // missing args read as none

  // Arguments that are not an object are passed on for the command to refuse.
  parsed = parse_bridge_request(R"({"kind":"command","name":"get_current_path","args":[1]})");
  ASSERT_TRUE(parsed.request) << parsed.error;
  EXPECT_EQ(run_command(CommandEnvironment{}, parsed.request->name, parsed.request->args).error,
            "command get_current_path: arguments must be an object");
}

// Parsing must succeed in each case, and bytes_of then gives nullopt for whatever is not an array
// of integers from 0 to 255. Even 1.0 and 1e2 are refused, though their values are whole. An empty
// array is valid and gives an empty string, which differs from nullopt.
TEST(BridgeParse, ContentsOutsideTheFastFormStillParseAndAreCheckedByTheCommand) {
  struct Case {
    const char* contents;
    std::optional<std::string> bytes;  // nullopt: the command refuses it
  };
  const Case cases[] = {
      {"[]", std::string()},
      {"[ ]", std::string()},
      {"[0,10,100,255]", std::string("\x00\x0a\x64\xff", 4)},
      {"[1.0]", std::nullopt},
      {"[256]", std::nullopt},
      {"[-1]", std::nullopt},
      {"[1e2]", std::nullopt},
      {"[\"1\"]", std::nullopt},
      {"\"PK\"", std::nullopt},
  };
  for (const auto& c : cases) {
    // The literal leaves both `args` and the outer object open; "}}" closes them.
    auto parsed = parse_bridge_request(std::string(R"({"kind":"command","name":"write_xlsx_file","args":{"contents":)") +
                                       c.contents + "}}");
    ASSERT_TRUE(parsed.request) << c.contents << ": " << parsed.error;
    EXPECT_EQ(bytes_of(parsed.request->args.at("contents")), c.bytes) << c.contents;
  }
}

TEST(BridgeParse, RejectsMalformedText) {
  // Covers wrong top-level types, missing or mistyped members, broken syntax, text that stops
  // early and a byte that is not UTF-8.
  const char* cases[] = {
      "",
      "null",
      "[]",
      "{",
      "{}",
      R"({"kind":"command"})",
      R"({"kind":"other","name":"x"})",
      R"({"kind":1,"name":"x"})",
      R"({"kind":"command","name":5})",
      R"({"kind":"command","name":"x"} trailing)",
      R"({"kind":"command","name":"x",})",
      R"({"kind":"command" "name":"x"})",
      R"({"kind":"command","name":"x","args":{"path":tru}})",
      R"({"kind":"command","name":"x","args":{"contents":[1,2,]}})",
      R"({"kind":"command","name":"x","args":{"contents":[1,2})",
      R"({"kind":"command","name":"x","args":{"contents":[007]}})",
      R"({"kind":"command","name":"x","args":{"p":[}]}})",
      R"({"kind":"command","name":"unterminated)",
      "{\"kind\":\"command\",\"name\":\"\xff\"}",
  };
  for (const char* text : cases) {
    auto parsed = parse_bridge_request(text);
    EXPECT_FALSE(parsed.request) << text;
    // Only the prefix is compared, so the detail after it may change freely.
    EXPECT_TRUE(parsed.error.starts_with("malformed bridge message: ")) << text << " -> " << parsed.error;
  }
}

TEST(BridgeEncode, RepliesAreJson) {
  EXPECT_EQ(encode_ok("null"), R"({"ok":true,"value":null})");
  // The value is inserted as ready JSON, so "[1,2]" arrives as an array, while an error is quoted
  // as a string.
  EXPECT_EQ(encode_reply({true, "[1,2]", ""}), R"({"ok":true,"value":[1,2]})");
  EXPECT_EQ(encode_reply({false, "", "could not read /a \"b\"\n: x"}),
            R"({"ok":false,"error":"could not read /a \"b\"\n: x"})");
  EXPECT_EQ(json_quote("tab\there \x01 é"), "\"tab\\there \\u0001 é\"");
  // Broken UTF-8 (say, a path from an odd file system) still gives a valid reply.
  auto reply = json::parse(encode_error("could not read /x\xff"));
  // The stray byte FF becomes U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(reply.at("error"), "could not read /x\xef\xbf\xbd");
}

TEST(ByteJson, AllByteValuesRoundTrip) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  std::string text = byte_array_json(all);
  // The library's parser checks the writer independently, so a mistake shared by byte_array_json
  // and scan_byte_array would still show.
  auto via_parser = json::parse(text);
  ASSERT_EQ(via_parser.size(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(via_parser[i], i);
  auto scanned = scan_byte_array(text);
  ASSERT_TRUE(scanned);
  EXPECT_EQ(std::string(scanned->begin(), scanned->end()), all);
  EXPECT_EQ(byte_array_json(""), "[]");
  // The scanner is stricter than JSON: [2560], [-0] and [1.5] are valid JSON, yet it must refuse
  // them.
  for (const char* bad : {"", "[", "[1", "[1,]", "[,1]", "[01]", "[1 2]", "[1]x", "[2560]", "[-0]", "[1.5]"})
    EXPECT_FALSE(scan_byte_array(bad)) << bad;
}

// A 5 MB workbook travels page -> host -> disk -> host -> page.
TEST(BridgeRoundTrip, FiveMegabytes) {
  testing::TempDir dir;
  AppState state;
  auto env = testing::test_environment(state);
  std::string bytes(5 * 1024 * 1024, '\0');
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (auto& b : bytes) b = static_cast<char>(random());
  const std::string path = dir / "big.xlsx";
  // Random bytes average about 2.6 digits plus a comma, so 5,242,880 of them become roughly 18.7
  // MB of text.
  const std::string request = R"({"kind":"command","name":"write_xlsx_file","args":{"path":)" + json_quote(path) +
                              R"(,"contents":)" + byte_array_json(bytes) + "}}";

  auto started = std::chrono::steady_clock::now();
  auto parsed = parse_bridge_request(request);
  auto parse_time = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(parsed.request) << parsed.error;
  auto wrote = run_command(env, parsed.request->name, parsed.request->args);
  ASSERT_TRUE(wrote.ok) << wrote.error;
  EXPECT_EQ(testing::slurp(path), bytes);

  started = std::chrono::steady_clock::now();
  auto read = run_command(env, "read_xlsx_file", {{"path", path}});
  std::string reply = encode_reply(read);
  auto read_time = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(read.ok) << read.error;
  const std::string head = R"({"ok":true,"value":)";
  ASSERT_TRUE(reply.starts_with(head));
  // Cuts off the head and the final brace. With {"ok":true,"value":[1,2]} that is 25 - 19 - 1 = 5
  // characters, "[1,2]".
  auto back = scan_byte_array(std::string_view(reply).substr(head.size(), reply.size() - head.size() - 1));
  ASSERT_TRUE(back);
  EXPECT_TRUE(std::string(back->begin(), back->end()) == bytes);  // not EXPECT_EQ: no 5 MB diff

  using ms = std::chrono::duration<double, std::milli>;
  // The times are printed but not checked, so a slow machine does not fail the test.
  std::cout << "[ figures  ] 5 MiB request (" << request.size() / 1e6 << " MB of text): parse "
            << ms(parse_time).count() << " ms; read + encode reply " << ms(read_time).count() << " ms\n";
}

}  // namespace
}  // namespace tovals
