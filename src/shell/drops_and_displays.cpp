// Files dropped on a window, handed to the page at the drop point, and the displays a show can use.
#include "shell/gtk_host.hpp"

#include "main/app.hpp"

namespace quillary::shell {

void GtkHost::install_drop_target(GtkWindow* target) {
  GtkDropTarget* drop = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
  // Capture phase: the window takes file drops before the web view inside it can.
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(drop), GTK_PHASE_CAPTURE);
  g_signal_connect(drop, "drop", G_CALLBACK(+[](GtkDropTarget* source, const GValue* value, double x, double y, gpointer self) -> gboolean {
                     std::vector<std::string> paths;
                     for (GSList* item = static_cast<GSList*>(g_value_get_boxed(value)); item; item = item->next) {
                       if (char* path = g_file_get_path(G_FILE(item->data))) {
                         paths.emplace_back(path);
                         g_free(path);
                       }
                     }
                     GtkWidget* window = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(source));
                     static_cast<GtkHost*>(self)->deliver_drop(GTK_WINDOW(window), paths, x, y);
                     return TRUE;
                   }),
                   this);
  gtk_widget_add_controller(GTK_WIDGET(target), GTK_EVENT_CONTROLLER(drop));
}

void GtkHost::deliver_drop(GtkWindow* target, const std::vector<std::string>& paths, double x, double y) {
  // The window's point includes the menu bar above the page; the page reads its own coordinates.
  // GTK's points are logical pixels already.
  graphene_point_t in = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
  graphene_point_t out = in;
  GtkWidget* page = gtk_window_get_child(target);
  if (!page || !gtk_widget_compute_point(GTK_WIDGET(target), page, &in, &out)) out = in;
  if (app_) app_->on_files_dropped(paths, out.x, out.y, 1.0);
}

void GtkHost::drop_at_pointer(const std::vector<std::string>& paths) {
  GtkWindow* target = window("main");
  if (!target) return;
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(target));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  double x = 0, y = 0, origin_x = 0, origin_y = 0;
  if (!surface || !pointer || !gdk_surface_get_device_position(surface, pointer, &x, &y, nullptr)) return;
  // As GTK hands a drop to the window's own widget: surface point less the window's decoration margin.
  gtk_native_get_surface_transform(GTK_NATIVE(target), &origin_x, &origin_y);
  deliver_drop(target, paths, x - origin_x, y - origin_y);
}

std::expected<std::vector<DisplayInfo>, std::string> GtkHost::displays() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::unexpected("找不到显示器");
  GListModel* monitors = gdk_display_get_monitors(display);
  std::vector<DisplayInfo> list;
  for (guint i = 0; i < g_list_model_get_n_items(monitors); ++i) {
    auto* monitor = GDK_MONITOR(g_list_model_get_item(monitors, i));
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const char* name = gdk_monitor_get_model(monitor);
    if (!name || !*name) name = gdk_monitor_get_connector(monitor);
    list.push_back({name ? name : "", area.x * scale, area.y * scale});
    g_object_unref(monitor);
  }
  return list;
}

}  // namespace quillary::shell
