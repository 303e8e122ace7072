#include "files/reveal.hpp"

#include <gio/gio.h>
#include <memory>
#include <string>

namespace quillary {

namespace {

std::string uri_of(const std::filesystem::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

void open_folder(const std::string& folder_uri) {
  if (!folder_uri.empty()) g_app_info_launch_default_for_uri_async(folder_uri.c_str(), nullptr, nullptr, nullptr, nullptr);
}

void on_shown(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::string> folder_uri(static_cast<std::string*>(data));
  GError* error = nullptr;
  if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error)) {
    g_variant_unref(reply);
    return;
  }
  g_clear_error(&error);
  open_folder(*folder_uri);
}

}  // namespace

void reveal_in_file_manager(const std::filesystem::path& canonical) {
  const std::string item = uri_of(canonical);
  const std::string folder = uri_of(canonical.parent_path());
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus || item.empty()) {
    if (bus) g_object_unref(bus);
    open_folder(folder);
    return;
  }
  const gchar* items[] = {item.c_str(), nullptr};
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_shown, new std::string(folder));
  g_object_unref(bus);
}

}  // namespace quillary
