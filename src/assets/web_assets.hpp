#pragma once
// The pages, scripts and styles built into the executable.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillary {

struct WebAsset {
  std::span<const unsigned char> bytes;  // lives as long as the process
  std::string_view mime_type;
};

// `path` is relative to the page root, e.g. "index.html" or "assets/editor.js".
std::optional<WebAsset> find_web_asset(std::string_view path);

// The content security policy every page is served with.
const std::string& page_security_policy();

}  // namespace quillary
