// The start-up floor: the least a GTK 4 + WebKitGTK application does before its page is usable —
// one window, one web view, an inline page that sets its title. The window takes the page's title,
// so the startup benchmark sees it exactly as it sees Quillary's.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace {

void follow_title(WebKitWebView* view, GParamSpec*, gpointer window) {
  if (const char* title = webkit_web_view_get_title(view); title && *title) gtk_window_set_title(GTK_WINDOW(window), title);
}

void activate(GtkApplication* application, gpointer) {
  GtkWidget* window = gtk_application_window_new(application);
  gtk_window_set_title(GTK_WINDOW(window), "Floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  GtkWidget* view = webkit_web_view_new();
  if (g_getenv("QUILLARY_SOFTWARE_RENDERING"))
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(view, "notify::title", G_CALLBACK(follow_title), window);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><script>document.title = 'Floor ready'</script>", "about:blank");
  gtk_window_set_child(GTK_WINDOW(window), view);
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
  GtkApplication* application = gtk_application_new("com.quillary.StartupFloor", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(application, "activate", G_CALLBACK(activate), nullptr);
  const int status = g_application_run(G_APPLICATION(application), argc, argv);
  g_object_unref(application);
  return status;
}
