/* Test helper: a small window at the bottom right of the screen that offers its arguments (URIs, or
 * text with --text) as a drag source, the way a file manager does. A test presses the mouse on it and
 * moves the pointer onto the app's window (xdotool), which is a real drag and drop between two X
 * clients. Prints "ready" once the window is shown; quits when the drag ends. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static char **items;
static gboolean as_text;

static void on_drag_data_get(GtkWidget *widget, GdkDragContext *context, GtkSelectionData *data, guint info,
                             guint time, gpointer user_data) {
  (void)widget; (void)context; (void)time; (void)user_data;
  if (info == 1) {
    gchar *text = g_strjoinv("\n", items);
    gtk_selection_data_set_text(data, text, -1);
    g_free(text);
  } else {
    gtk_selection_data_set_uris(data, items);
  }
}

static void on_drag_end(GtkWidget *widget, GdkDragContext *context, gpointer user_data) {
  (void)widget; (void)context; (void)user_data;
  g_timeout_add(300, (GSourceFunc)gtk_main_quit, NULL);
}

static gboolean on_mapped(gpointer user_data) {
  (void)user_data;
  printf("ready\n");
  fflush(stdout);
  return G_SOURCE_REMOVE;
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  int first = 1;
  if (argc > 1 && strcmp(argv[1], "--text") == 0) {
    as_text = TRUE;
    first = 2;
  }
  items = g_new0(char *, argc);
  for (int i = first; i < argc; ++i) items[i - first] = argv[i];

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drop source");
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 80);
  gtk_window_move(GTK_WINDOW(window), 1440, 880);
  GtkWidget *box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetEntry uri_target = {"text/uri-list", 0, 0};
  GtkTargetEntry text_target = {"text/plain", 0, 1};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, as_text ? &text_target : &uri_target, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_drag_data_get), NULL);
  g_signal_connect(box, "drag-end", G_CALLBACK(on_drag_end), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  g_timeout_add(500, on_mapped, NULL);
  g_timeout_add(30000, (GSourceFunc)gtk_main_quit, NULL);
  gtk_main();
  return 0;
}
