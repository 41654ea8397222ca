#pragma once
// The window services the page may ask for beside the twelve commands. One implementation per platform
// (platform/gtk today); the bridge router and the run operation only see this interface.
#include <functional>
#include <string>
#include <vector>

namespace tovals {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "xlsx"
};

// Receives the complete reply text of one bridge message ({"ok":...}). Called on the UI thread.
using ReplySink = std::function<void(std::string reply_text)>;

class Shell {
 public:
  virtual ~Shell() = default;
  // All of these are called on the UI thread and answer through `reply`, possibly later.
  virtual void open_dialog(const std::string& title, const std::vector<FileFilter>& filters, ReplySink reply) = 0;
  virtual void save_dialog(const std::string& title, const std::string& suggested_name,
                           const std::vector<FileFilter>& filters, ReplySink reply) = 0;
  virtual void message_box(const std::string& title, const std::string& text, const std::string& kind,
                           ReplySink reply) = 0;
  virtual void set_title(const std::string& title, ReplySink reply) = 0;
  virtual void close_window(ReplySink reply) = 0;
  virtual void print_page(ReplySink reply) = 0;
  // The page listens for the window's requests (files to open, the close button) from now on and takes
  // those that waited meanwhile: the reply's value is a JSON array of them.
  virtual void host_requests(ReplySink reply) = 0;
  // Runs `task` on the UI thread; safe to call from any thread.
  virtual void post_to_ui(std::function<void()> task) = 0;
};

}  // namespace tovals
