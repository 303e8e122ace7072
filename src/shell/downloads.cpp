/*
 * Sends a session's downloads to a local folder. Each started download gets a handler that picks
 * the folder, reduces the suggestion to a bare file name and finds a path not yet taken.
 */
#include "shell/downloads.hpp"

#include <filesystem>
#include <string>

namespace quillary {

namespace fs = std::filesystem;

namespace {

// Counts up from 2 until a name is free: "plan.pdf" gives "plan (2).pdf", then "plan (3).pdf".
// Only the last extension is kept apart, so "a.tar.gz" gives "a.tar (2).gz". A symbolic link
// counts as taken even when its target is gone.
fs::path free_path(const fs::path& dir, const fs::path& name) {
  fs::path candidate = dir / name;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n)
    candidate = dir / (name.stem().string() + " (" + std::to_string(n) + ")" + name.extension().string());
  return candidate;
}

gboolean decide_destination(WebKitDownload* download, const gchar* suggested, gpointer) {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  const fs::path dir = folder ? folder : g_get_home_dir();
  // Only the file name of the suggestion counts: a page never picks the folder.
  fs::path name = fs::path(suggested && *suggested ? suggested : "download").filename();
  if (name.empty() || name == "." || name == "..") name = "download";
  std::error_code ec;
  fs::create_directories(dir, ec);
  webkit_download_set_destination(download, free_path(dir, name).c_str());
  // Tells WebKit that the destination has been decided here.
  return TRUE;
}

}  // namespace

void save_downloads_to_download_folder(WebKitNetworkSession* session) {
  // Every window's view may share one session: it is set up once.
  if (g_object_get_data(G_OBJECT(session), "quillary-downloads")) return;
  g_object_set_data(G_OBJECT(session), "quillary-downloads", GINT_TO_POINTER(1));
  g_signal_connect(session, "download-started", G_CALLBACK(+[](WebKitNetworkSession*, WebKitDownload* download, gpointer) {
                     g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
                   }),
                   nullptr);
}

}  // namespace quillary
