#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/shell.h"

namespace tovals::gtk {

// Set on the window once the page has settled unsaved changes: the close goes ahead without asking.
inline constexpr const char* kCloseConfirmedKey = "tovals-close-confirmed";

// The shell services on GTK: native file choosers, message boxes, the title, closing and printing.
class GtkShell final : public Shell {
 public:
  GtkShell(GtkWindow* window, WebKitWebView* view) : window_(window), view_(view) {}

  void open_dialog(const std::string& title, const std::vector<FileFilter>& filters, ReplySink reply) override;
  void save_dialog(const std::string& title, const std::string& suggested_name,
                   const std::vector<FileFilter>& filters, ReplySink reply) override;
  void message_box(const std::string& title, const std::string& text, const std::string& kind,
                   ReplySink reply) override;
  void set_title(const std::string& title, ReplySink reply) override;
  void close_window(ReplySink reply) override;
  void print_page(ReplySink reply) override;
  void host_requests(ReplySink reply) override;
  void post_to_ui(std::function<void()> task) override;
  // Where host_requests takes the waiting requests from (a JSON array text).
  void set_request_source(std::function<std::string()> take) { take_requests_ = std::move(take); }

 private:
  GtkWindow* window_;
  WebKitWebView* view_;
  std::function<std::string()> take_requests_;
};

}  // namespace tovals::gtk
