/*
 * Works out the per-user data directory from the environment, and creates it when asked.
 */
#include "files/data_dir.hpp"

#include <cstdlib>

namespace quillary {

namespace fs = std::filesystem;

std::expected<fs::path, std::string> app_data_dir_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty or relative value counts as unset and falls back to HOME.
  if (config && fs::path(config).is_absolute()) return fs::path(config) / "com.quillary.studio";
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::unexpected("无法获取 HOME 环境变量");
  return fs::path(home) / ".config" / "com.quillary.studio";
}

std::expected<fs::path, std::string> app_data_dir() {
  auto dir = app_data_dir_path();
  if (!dir) return dir;
  std::error_code ec;
  fs::create_directories(*dir, ec);
  // A directory that already exists sets no error, so repeated calls succeed.
  if (ec) return std::unexpected(ec.message());
  return dir;
}

}  // namespace quillary
