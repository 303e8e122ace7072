/*
 * Turns files from outside the dialogs into granted paths or image data. Documents handed over are
 * resolved, filtered, granted and queued; the event then only signals that the editor can fetch
 * them with "document_open_queue". Dropped images take the other direction: their path must
 * already be granted before the bytes are read and returned as a data URL.
 */
#include "files/incoming.hpp"

#include <filesystem>
#include <glib.h>

#include "files/drawing_io.hpp"
#include "files/names.hpp"
#include "main/app.hpp"
#include "main/base64.hpp"

namespace quillary {

namespace fs = std::filesystem;

namespace {

// A local path from a "file" URL whose host is empty or "localhost".
std::optional<std::string> local_path(const std::string& uri) {
  gchar* host = nullptr;
  // Gives null for anything but a valid file URL, and decodes percent escapes. The path and host
  // are both allocated by GLib and freed below; `g_free` accepts null.
  gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
  const bool local = path && (!host || !*host || std::string_view(host) == "localhost");
  std::optional<std::string> out;
  if (local) out = path;
  g_free(path);
  g_free(host);
  return out;
}

bool is_document(const fs::path& path) { return is_document_name(path.filename().string()); }

std::optional<std::string_view> image_type(const fs::path& path) {
  const std::string ext = path.extension().string();
  if (g_ascii_strcasecmp(ext.c_str(), ".png") == 0) return "image/png";
  if (g_ascii_strcasecmp(ext.c_str(), ".jpg") == 0 || g_ascii_strcasecmp(ext.c_str(), ".jpeg") == 0) return "image/jpeg";
  if (g_ascii_strcasecmp(ext.c_str(), ".webp") == 0) return "image/webp";
  return std::nullopt;
}

Result dropped_image(const Call& call) {
  constexpr std::string_view kRefused = "图片未授权或过大";
  std::error_code ec;
  // Grants are stored under canonical paths, so the lookup below needs the same form.
  const fs::path path = fs::canonical(call.args.str("path"), ec);
  if (ec) return std::unexpected(ec.message());
  auto type = image_type(path);
  if (!type) return std::unexpected("请选择 PNG、JPEG 或 WebP 图片");
  if (!call.app.files.granted(path.string())) return std::unexpected(std::string(kRefused));
  // The size is checked before reading, so an oversized image is not loaded first. Base64 turns 3
  // bytes into 4 characters: 25 MiB of image becomes about 33 MiB of text.
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return std::unexpected(ec.message());
  if (size > kMaxDrawingBytes) return std::unexpected(std::string(kRefused));
  auto bytes = read_bytes(path);
  if (!bytes) return std::unexpected(bytes.error());
  return "data:" + std::string(*type) + ";base64," + base64_encode(*bytes);
}

}  // namespace

void receive_documents(App& app, const std::vector<std::string>& uris) {
  std::vector<std::string> kept;
  for (const auto& uri : uris) {
    auto path = local_path(uri);
    if (!path) continue;
    std::error_code ec;
    const fs::path canonical = fs::canonical(*path, ec);
    // A bad entry is skipped without a message, and the remaining ones are still handled.
    if (ec || !fs::is_regular_file(canonical, ec) || !is_document(canonical)) continue;
    kept.push_back(canonical.string());
  }
  if (kept.empty()) return;
  // Granted before queued and announced, so a path is already permitted when the editor takes it
  // from the queue.
  app.files.grant_all(kept);
  app.files.enqueue(kept);
  app.host.emit("main", "document-open", nullptr);
}

std::expected<std::string, std::string> allow_file(Files& files, const std::string& path) {
  std::error_code ec;
  const fs::path canonical = fs::canonical(path, ec);
  if (ec) return std::unexpected(ec.message());
  if (!supported(canonical)) return std::unexpected("请选择 .quillary、.sketchloom 或 .json 文件");
  files.grant(canonical.string());
  // The caller gets the path in the form in which it was granted.
  return canonical.string();
}

void register_incoming_commands(App& app) {
  app.commands.define("document_open_queue", [](const Call& call) -> Result { return call.app.files.take_queue(); });
  app.commands.define("dropped_image", dropped_image);
}

}  // namespace quillary
