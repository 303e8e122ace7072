// The fuzz build has no embedded pages: every viewer file is a short fixed text.
#include "assets/web_assets.hpp"

namespace quillary {

std::optional<WebAsset> find_web_asset(std::string_view path) {
  static const unsigned char text[] = "<!doctype html>";
  if (path != "viewer.html" && path != "viewer.js" && path != "viewer.css") return std::nullopt;
  return WebAsset{{text, sizeof text - 1}, "text/plain"};
}

}  // namespace quillary
