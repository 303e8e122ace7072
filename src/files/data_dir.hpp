#pragma once
#include <expected>
#include <filesystem>
#include <string>

namespace quillary {

// Where the per-user application data directory is: $XDG_CONFIG_HOME/com.quillary.studio when that
// variable is an absolute path, else $HOME/.config/com.quillary.studio. Creates nothing.
std::expected<std::filesystem::path, std::string> app_data_dir_path();

// The same directory, created (with its missing ancestors) on every call, so callers may write
// into it at once.
std::expected<std::filesystem::path, std::string> app_data_dir();

}  // namespace quillary
