#include "files/data_dir.hpp"

#include <cstdlib>

namespace quillary {

std::expected<std::filesystem::path, std::string> app_data_dir() {
  namespace fs = std::filesystem;
  fs::path base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && fs::path(config).is_absolute()) {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::unexpected("无法获取 HOME 环境变量");
    base = fs::path(home) / ".config";
  }
  fs::path dir = base / "com.quillary.studio";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return std::unexpected(ec.message());
  return dir;
}

}  // namespace quillary
