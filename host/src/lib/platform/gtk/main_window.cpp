// The Linux backend: one GTK window holding a WebKitGTK view that shows the compiled-in page over the
// app's own URI scheme and carries the command bridge.
#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/bridge_router.h"
#include "bridge_protocol.h"
#include "platform/gtk/asset_scheme.h"
#include "platform/gtk/gtk_shell.h"
#include "platform/gtk/script_dialogs.h"
#include "platform/platform.h"

extern "C" {
void tovals_icons_register_resource(void);
}

namespace tovals {
namespace {

constexpr const char* kMessageHandler = "tovals";

// Defined in the page before any of its scripts: the one way the page reaches the host.
constexpr const char* kBridgeScript = R"JS(
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tovals;
  if (!handler) return;
  Object.defineProperty(window, '__TOVALS_HOST__', {
    value: Object.freeze({ post: (text) => handler.postMessage(String(text)) }),
    writable: false, configurable: false,
  });
})();
)JS";

struct MainWindow {
  const AppConfig* config = nullptr;
  const CommandEnvironment* env = nullptr;
  WorkerPool* pool = nullptr;
  bool automation = false;
  std::string origin;  // "tovals://app/"
  WebKitWebContext* context = nullptr;
  WebKitUserContentManager* content = nullptr;
  WebKitWebView* view = nullptr;
  GtkWindow* window = nullptr;
  std::shared_ptr<gtk::GtkShell> shell;
};

bool from_own_page(const MainWindow& w) {
  const char* uri = webkit_web_view_get_uri(w.view);
  return uri && g_str_has_prefix(uri, w.origin.c_str());
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* w = static_cast<MainWindow*>(data);
  webkit_script_message_reply_ref(reply);
  JSCContext* js = jsc_value_get_context(value);
  g_object_ref(js);
  ReplySink sink = [reply, js](std::string text) {
    JSCValue* answer = jsc_value_new_string(js, text.c_str());
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  };
  if (!from_own_page(*w)) {
    sink(encode_error("the command bridge only answers the application's own page"));
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    sink(encode_error("malformed bridge message: expected JSON text"));
    return TRUE;
  }
  gchar* text = jsc_value_to_string(value);
  std::string message(text ? text : "");
  g_free(text);
  route_bridge_message(message, w->shell, *w->pool, *w->env, std::move(sink));
  return TRUE;
}

// The page never leaves the app's scheme; links go out through open_url.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* w = static_cast<MainWindow*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    const bool own = uri && (g_str_has_prefix(uri, w->origin.c_str()) || g_str_equal(uri, "about:blank"));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !own) {
      g_warning("Tovals: blocked navigation to %s", uri ? uri : "(null)");
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto* w = static_cast<MainWindow*>(data);
  if (w->automation) return FALSE;  // WebDriver's alert endpoints need WebKit's own handling
  return gtk::show_script_dialog(w->window, dialog, w->config->product_name);
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<MainWindow*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* w = static_cast<MainWindow*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, w->config->product_name.c_str());
  webkit_application_info_set_version(info, 1, 3, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), w);
}

void create_context(MainWindow& w) {
  // Storage (localStorage, IndexedDB) persists across launches in the per-user data folder.
  std::string data_dir = std::string(g_get_user_data_dir()) + "/" + w.config->identifier + "/webview";
  std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + w.config->identifier + "/webview";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  w.context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_cache_model(w.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  gtk::register_asset_scheme(w.context, w.config->url_scheme);
  if (w.automation) {
    webkit_web_context_set_automation_allowed(w.context, TRUE);
    g_signal_connect(w.context, "automation-started", G_CALLBACK(on_automation_started), &w);
  }
}

void create_view(MainWindow& w) {
  w.content = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(w.content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(w.content, kMessageHandler, nullptr);
  g_signal_connect(w.content, (std::string("script-message-with-reply-received::") + kMessageHandler).c_str(),
                   G_CALLBACK(on_script_message), &w);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, w.config->remote_debugging_port != 0);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, g_getenv("TOVALS_CONSOLE") != nullptr);
  // Without a GPU device the compositor runs on a software GL and draws the canvas grid at a fraction of
  // the frame rate; plain software painting is far faster there.
  if (!g_file_test("/dev/dri", G_FILE_TEST_EXISTS))
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  w.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", w.context, "user-content-manager",
                                        w.content, "settings", settings, "is-controlled-by-automation",
                                        w.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_signal_connect(w.view, "decide-policy", G_CALLBACK(on_decide_policy), &w);
  g_signal_connect(w.view, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                          WebKitHitTestResult*, gpointer) -> gboolean {
                     return TRUE;  // the page draws its own menu
                   }),
                   nullptr);
  g_signal_connect(w.view, "script-dialog", G_CALLBACK(on_script_dialog), &w);
}

void create_window(MainWindow& w) {
  w.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_widget_set_name(GTK_WIDGET(w.window), w.config->window_label.c_str());
  gtk_window_set_role(w.window, w.config->window_label.c_str());
  gtk_window_set_title(w.window, w.config->product_name.c_str());
  gtk_window_set_default_size(w.window, w.config->window_width, w.config->window_height);
  gtk_window_set_resizable(w.window, TRUE);
  tovals_icons_register_resource();
  GList* icons = nullptr;
  for (const char* path : {"/icons/128x128.png", "/icons/128x128@2x.png"})
    if (GdkPixbuf* icon = gdk_pixbuf_new_from_resource(path, nullptr)) icons = g_list_append(icons, icon);
  gtk_window_set_icon_list(w.window, icons);
  g_list_free_full(icons, g_object_unref);

  gtk_container_add(GTK_CONTAINER(w.window), GTK_WIDGET(w.view));
  // The web view asks for no minimum size, so the window can shrink below its first size.
  gtk_widget_set_size_request(GTK_WIDGET(w.view), 1, 1);
  g_signal_connect(w.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  w.shell = std::make_shared<gtk::GtkShell>(w.window, w.view);
}

}  // namespace

int run_main_window(const AppConfig& config, const CommandEnvironment& env, WorkerPool& pool,
                    const WindowOptions& options, int argc, char** argv) {
  g_set_prgname("orva-tovals");
  g_set_application_name(config.product_name.c_str());
  if (!gtk_init_check(&argc, &argv)) throw std::runtime_error("cannot open the display");

  MainWindow w;
  w.config = &config;
  w.env = &env;
  w.pool = &pool;
  w.automation = options.automation;
  w.origin = config.url_scheme + "://app/";
  create_context(w);
  create_view(w);
  create_window(w);

  webkit_web_view_load_uri(w.view, (w.origin + config.entry_document).c_str());
  gtk_widget_show_all(GTK_WIDGET(w.window));
  gtk_widget_grab_focus(GTK_WIDGET(w.view));
  gtk_main();
  return 0;
}

}  // namespace tovals
