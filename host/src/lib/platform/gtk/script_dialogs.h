#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace tovals::gtk {

// Shows the page's alert, confirm and prompt as native dialogs titled with the product name (WebKit's own
// are drawn inside the page and titled with the page address). Returns TRUE when handled.
gboolean show_script_dialog(GtkWindow* parent, WebKitScriptDialog* dialog, const std::string& product_name);

}  // namespace tovals::gtk
