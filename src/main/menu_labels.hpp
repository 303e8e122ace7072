#pragma once
// The native side's labels in the ten interface languages: the "menu." and "fileDialog." keys of the pages'
// translation tables and "settings.winTitle", compiled in at build time (cmake/menu_labels.mjs).
#include <optional>
#include <string_view>

namespace quillary {

// The label of `key` in `language` (a two-letter code such as "ar"); nullopt when either is unknown.
std::optional<std::string_view> menu_label(std::string_view language, std::string_view key);

}  // namespace quillary
