#include "platform/gtk/gtk_shell.h"

#include <cctype>
#include <memory>

#include "bridge_protocol.h"

namespace tovals::gtk {
namespace {

// A case-insensitive glob for one extension ("xlsx" -> "*.[xX][lL][sS][xX]"): users' files are not
// always named in lower case.
std::string any_case_pattern(const std::string& ext) {
  std::string pattern = "*.";
  for (char c : ext) {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      pattern += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, any_case_pattern(ext).c_str());
    // Remember the first extension so a bare name typed in the save dialog gets it.
    if (!f.extensions.empty())
      g_object_set_data_full(G_OBJECT(filter), "tovals-ext", g_strdup(f.extensions.front().c_str()), g_free);
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

bool has_extension(const std::string& path) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

struct ChooserRequest {
  ReplySink reply;
  bool save = false;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<ChooserRequest> request(static_cast<ChooserRequest*>(data));
  std::string value = "null";
  if (response == GTK_RESPONSE_ACCEPT) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
      std::string path = name;
      g_free(name);
      if (request->save && !has_extension(path)) {
        if (GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser)) {
          if (auto* ext = static_cast<const char*>(g_object_get_data(G_OBJECT(filter), "tovals-ext")))
            path += std::string(".") + ext;
        }
      }
      value = json_quote(path);
    }
  }
  request->reply(encode_ok(value));
  g_object_unref(dialog);
}

void run_chooser(GtkWindow* parent, GtkFileChooserAction action, const std::string& title,
                 const std::string& suggested_name, const std::vector<FileFilter>& filters, ReplySink reply) {
  const bool save = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title.c_str(), parent, action, save ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  add_filters(chooser, filters);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!suggested_name.empty()) {
      // A full path suggests its folder too; a bare name only the name.
      if (suggested_name.find('/') != std::string::npos && g_path_is_absolute(suggested_name.c_str())) {
        gchar* dir = g_path_get_dirname(suggested_name.c_str());
        gchar* base = g_path_get_basename(suggested_name.c_str());
        gtk_file_chooser_set_current_folder(chooser, dir);
        gtk_file_chooser_set_current_name(chooser, base);
        g_free(dir);
        g_free(base);
      } else {
        gtk_file_chooser_set_current_name(chooser, suggested_name.c_str());
      }
    }
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* request = new ChooserRequest{std::move(reply), save};
  g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), request);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

void GtkShell::open_dialog(const std::string& title, const std::vector<FileFilter>& filters, ReplySink reply) {
  run_chooser(window_, GTK_FILE_CHOOSER_ACTION_OPEN, title, "", filters, std::move(reply));
}

void GtkShell::save_dialog(const std::string& title, const std::string& suggested_name,
                           const std::vector<FileFilter>& filters, ReplySink reply) {
  run_chooser(window_, GTK_FILE_CHOOSER_ACTION_SAVE, title, suggested_name, filters, std::move(reply));
}

void GtkShell::message_box(const std::string& title, const std::string& text, const std::string& kind,
                           ReplySink reply) {
  GtkMessageType type = kind == "error"     ? GTK_MESSAGE_ERROR
                        : kind == "warning" ? GTK_MESSAGE_WARNING
                                            : GTK_MESSAGE_INFO;
  GtkWidget* dialog = gtk_message_dialog_new(window_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  auto* sink = new ReplySink(std::move(reply));
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer data) {
                     std::unique_ptr<ReplySink> sink(static_cast<ReplySink*>(data));
                     gtk_widget_destroy(GTK_WIDGET(d));
                     (*sink)(encode_ok("null"));
                   }),
                   sink);
  gtk_widget_show(dialog);
}

void GtkShell::set_title(const std::string& title, ReplySink reply) {
  gtk_window_set_title(window_, title.c_str());
  reply(encode_ok("null"));
}

// The page has settled any unsaved changes: the window closes without asking it again.
void GtkShell::close_window(ReplySink reply) {
  reply(encode_ok("null"));
  g_object_set_data(G_OBJECT(window_), kCloseConfirmedKey, GINT_TO_POINTER(1));
  gtk_window_close(window_);
}

void GtkShell::host_requests(ReplySink reply) { reply(encode_ok(take_requests_ ? take_requests_() : "[]")); }

void GtkShell::print_page(ReplySink reply) {
  WebKitPrintOperation* operation = webkit_print_operation_new(view_);
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size(setup, a4);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  for (auto side : {&gtk_page_setup_set_top_margin, &gtk_page_setup_set_bottom_margin,
                    &gtk_page_setup_set_left_margin, &gtk_page_setup_set_right_margin})
    side(setup, 10.0, GTK_UNIT_MM);
  webkit_print_operation_set_page_setup(operation, setup);
  webkit_print_operation_run_dialog(operation, window_);
  gtk_paper_size_free(a4);
  g_object_unref(setup);
  g_object_unref(operation);
  reply(encode_ok("null"));
}

void GtkShell::post_to_ui(std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace tovals::gtk
