#include "app_state.h"

#include <utility>

namespace tovals {

std::optional<std::string> AppState::current_path() const {
  return with_path([](const std::optional<std::string>& path) { return path; });
}

void AppState::set_current_path(std::optional<std::string> path) {
  with_path([&](std::optional<std::string>& current) { current = std::move(path); });
}

}  // namespace tovals
