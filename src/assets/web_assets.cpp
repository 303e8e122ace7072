/*
 * Serves the pages' files out of a GResource linked into the executable and builds the content
 * security policy sent with them. A lookup hands back a view of the resource bytes together with a
 * type chosen from the path's suffix.
 */
#include "assets/web_assets.hpp"

#include <fmt/format.h>

#include <gio/gio.h>

#include "present/relay_service.hpp"

extern "C" GResource* quillary_web_get_resource(void);

namespace quillary {

namespace {

// Suffixes are compared case-sensitively, so "logo.PNG" falls through to application/octet-stream.
std::string_view mime_for(std::string_view path) {
  auto ends = [&](std::string_view ext) { return path.ends_with(ext); };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".js") || ends(".mjs")) return "text/javascript; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".json") || ends(".quillary")) return "application/json";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".png")) return "image/png";
  if (ends(".woff2")) return "font/woff2";
  return "application/octet-stream";
}

}  // namespace

std::optional<WebAsset> find_web_asset(std::string_view path) {
  // Two dots anywhere refuse the path, even inside a name such as "a..b.js".
  if (path.empty() || path.find("..") != std::string_view::npos) return std::nullopt;
  const std::string resource_path = fmt::format("/app/{}", path);
  // Resource data is static: the bytes stay valid after the GBytes reference is dropped.
  GBytes* bytes = g_resource_lookup_data(quillary_web_get_resource(), resource_path.c_str(),
                                         G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) return std::nullopt;
  gsize size = 0;
  auto* data = static_cast<const unsigned char*>(g_bytes_get_data(bytes, &size));
  g_bytes_unref(bytes);
  return WebAsset{{data, size}, mime_for(path)};
}

const std::string& page_security_policy() {
  // Built on the first call and kept, so the relay's origins are read once. Without a relay,
  // connect-src ends at 'self'.
  static const std::string policy = [] {
    const auto& relay = relay_service();
    return fmt::format(
        "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
        "font-src 'self' data:; connect-src 'self'{}",
        relay ? fmt::format(" {} {}", relay->origin, relay->socket_origin) : "");
  }();
  return policy;
}

}  // namespace quillary
