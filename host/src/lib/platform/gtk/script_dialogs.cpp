/*
 * Shows a page's script dialogs as modal GTK message dialogs and hands the user's answer back to
 * WebKit. The dialog's type picks the buttons and how the response is stored in the script dialog
 * object; an alert has nothing to store. gtk_dialog_run blocks in a nested main loop, so the
 * answer is in place before the function returns TRUE. A type outside the switch falls through to
 * FALSE.
 */
#include "platform/gtk/script_dialogs.h"

namespace tovals::gtk {
namespace {

GtkWidget* message_dialog(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons, const char* text,
                          const std::string& title) {
  // The text is an argument to "%s" since the page chooses it: "100%d" must show as written, not
  // act as a format.
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type, buttons, "%s", text);
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  return dialog;
}

}  // namespace

gboolean show_script_dialog(GtkWindow* parent, WebKitScriptDialog* script_dialog, const std::string& product_name) {
  const char* text = webkit_script_dialog_get_message(script_dialog);
  switch (webkit_script_dialog_get_dialog_type(script_dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: {
      GtkWidget* dialog = message_dialog(parent, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, text, product_name);
      gtk_dialog_run(GTK_DIALOG(dialog));
      gtk_widget_destroy(dialog);
      return TRUE;
    }
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: {
      GtkWidget* dialog = message_dialog(parent, GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, text, product_name);
      gint response = gtk_dialog_run(GTK_DIALOG(dialog));
      gtk_widget_destroy(dialog);
      // Closing the window yields a response other than OK, so it counts as Cancel.
      webkit_script_dialog_confirm_set_confirmed(script_dialog, response == GTK_RESPONSE_OK);
      return TRUE;
    }
    case WEBKIT_SCRIPT_DIALOG_PROMPT: {
      GtkWidget* dialog = message_dialog(parent, GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, text, product_name);
      GtkWidget* entry = gtk_entry_new();
      gtk_entry_set_text(GTK_ENTRY(entry), webkit_script_dialog_prompt_get_default_text(script_dialog));
      gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
      gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
      GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
      gtk_container_add(GTK_CONTAINER(area), entry);
      // gtk_dialog_run shows the dialog but not widgets added to it, so the entry is shown by
      // hand.
      gtk_widget_show(entry);
      gint response = gtk_dialog_run(GTK_DIALOG(dialog));
      // Cancel leaves the prompt's text unset: the page then receives null.
      if (response == GTK_RESPONSE_OK)
        webkit_script_dialog_prompt_set_text(script_dialog, gtk_entry_get_text(GTK_ENTRY(entry)));
      // The entry dies with the dialog, so its text is read before this.
      gtk_widget_destroy(dialog);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace tovals::gtk
