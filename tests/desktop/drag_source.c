// A tiny GTK 4 window that offers the files named on its command line as a drag: the test
// drives it with xdotool to make a real drop on the app's window under an X server.
//   drag_source <file>...
#include <gtk/gtk.h>

static GSList* files = NULL;

static GdkContentProvider* prepare(GtkDragSource* source, double x, double y, gpointer data) {
  (void)source;
  (void)x;
  (void)y;
  (void)data;
  return gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, files);
}

static void activate(GtkApplication* app, gpointer data) {
  (void)data;
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "quillo-drag-source");
  gtk_window_set_default_size(GTK_WINDOW(window), 160, 120);
  GtkWidget* label = gtk_label_new("drag");
  GtkDragSource* source = gtk_drag_source_new();
  gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
  g_signal_connect(source, "prepare", G_CALLBACK(prepare), NULL);
  gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(source));
  gtk_window_set_child(GTK_WINDOW(window), label);
  gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char** argv) {
  for (int i = argc - 1; i >= 1; --i) files = g_slist_prepend(files, g_file_new_for_path(argv[i]));
  GtkApplication* app = gtk_application_new(NULL, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), NULL);
  char* args[] = {argv[0], NULL};
  int status = g_application_run(G_APPLICATION(app), 1, args);
  g_object_unref(app);
  return status;
}
