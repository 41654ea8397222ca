/*
 * Checks the current path in AppState, both directly and through the commands that get and set it.
 * Each test builds its own state, so a poisoned one does not leak into the other. The first
 * follows a path being set and cleared, the second what remains after a callback throws.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app_state.h"
#include "commands.h"
#include "test_support.h"

namespace tovals {
namespace {

using nlohmann::json;

TEST(CurrentPath, StartsEmptyAndIsSetAndCleared) {
  AppState state;
  auto env = testing::test_environment(state);
  auto get = [&] { return run_command(env, "get_current_path", json::object()); };
  // No path is answered as JSON null, not as an empty string.
  EXPECT_EQ(get().value_json, "null");

  auto set = run_command(env, "set_current_path", {{"path", "/home/u/Bücher \"1\".tovals"}});
  ASSERT_TRUE(set.ok) << set.error;
  EXPECT_EQ(set.value_json, "null");
  // The quotes in the path are escaped in the reply, so it is parsed before comparing.
  EXPECT_EQ(json::parse(get().value_json), "/home/u/Bücher \"1\".tovals");
  EXPECT_EQ(state.current_path(), "/home/u/Bücher \"1\".tovals");

  ASSERT_TRUE(run_command(env, "set_current_path", {{"path", nullptr}}).ok);
  EXPECT_EQ(get().value_json, "null");
  EXPECT_EQ(state.current_path(), std::nullopt);
}

TEST(CurrentPath, FailureInsideTheLockPoisonsTheState) {
  AppState state;
  state.set_current_path("/a");
  EXPECT_THROW(state.with_path([](std::optional<std::string>& path) {
    // The path changes before the throw, so the state is left half changed. Reads and writes must
    // then both throw, and even clearing the path does not recover it.
    path = "/half-changed";
    throw std::bad_alloc();
  }),
               std::bad_alloc);

  EXPECT_THROW(state.current_path(), PoisonedLock);
  EXPECT_THROW(state.set_current_path(std::nullopt), PoisonedLock);
  auto env = testing::test_environment(state);
  for (const auto& [command, args] : {std::pair{"get_current_path", json::object()},
                                      std::pair{"set_current_path", json{{"path", "/b"}}}}) {
    auto outcome = run_command(env, command, args);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "poisoned lock: another task failed inside");
  }
  // The other commands are unaffected.
  EXPECT_EQ(run_command(env, "read_tovals_file", {{"path", "/nonexistent/x"}}).error,
            "could not read /nonexistent/x: No such file or directory");
}

}  // namespace
}  // namespace tovals
