/*
 * Asks the session bus's file manager to select an item and, failing that, launches the default
 * handler on its parent folder. Both attempts name their target as a file URI; an empty URI marks
 * a failed conversion and skips the attempt that needed it.
 */
#include "files/reveal.hpp"

#include <gio/gio.h>

namespace quillary {

namespace {

std::string uri_of(const std::filesystem::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

bool shown_by_file_manager(const std::string& item) {
  GDBusConnection* bus = item.empty() ? nullptr : g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  // The "^as" format reads a null-terminated vector, hence the closing nullptr.
  const gchar* items[] = {item.c_str(), nullptr};
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  g_object_unref(bus);
  if (reply) g_variant_unref(reply);
  // The reply's content is never read: an error or five seconds of silence gives null, which sends
  // the caller to the folder.
  return reply != nullptr;
}

}  // namespace

std::expected<void, std::string> reveal_in_file_manager(const std::filesystem::path& canonical) {
  if (shown_by_file_manager(uri_of(canonical))) return {};
  const std::string folder = uri_of(canonical.parent_path());
  GError* error = nullptr;
  if (!folder.empty() && g_app_info_launch_default_for_uri(folder.c_str(), nullptr, &error)) return {};
  // A null error here means the folder had no URI and no launch was tried.
  std::string message = error ? error->message : "cannot name the folder " + canonical.parent_path().string();
  g_clear_error(&error);
  return std::unexpected(message);
}

}  // namespace quillary
