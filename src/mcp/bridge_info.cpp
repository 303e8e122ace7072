#include "mcp/bridge_info.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillary {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

std::string bridge_info_text(const BridgeInfo& info) {
  ordered_json record;
  record["port"] = info.port;
  record["token"] = info.token;
  record["pid"] = info.pid;
  return record.dump(2);
}

std::expected<BridgeInfo, std::string> parse_bridge_info(std::string_view text) {
  try {
    const auto record = nlohmann::json::parse(text);
    // An unsigned integer in range, else nullopt; a missing key throws the parser's error.
    const auto number = [&](const char* key, std::int64_t max) -> std::optional<std::int64_t> {
      const auto& value = record.at(key);
      if (!value.is_number_integer()) return std::nullopt;
      const auto n = value.get<std::int64_t>();
      if (n < 0 || n > max) return std::nullopt;
      return n;
    };
    const auto port = number("port", 65535);
    if (!port) return std::unexpected("invalid value for \"port\": expected an integer from 0 to 65535");
    const auto pid = number("pid", 0xFFFFFFFFLL);
    if (!pid) return std::unexpected("invalid value for \"pid\": expected an unsigned 32-bit integer");
    return BridgeInfo{static_cast<std::uint16_t>(*port), record.at("token").get<std::string>(),
                      static_cast<std::uint32_t>(*pid)};
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

std::expected<void, std::string> write_bridge_info(const fs::path& path, const BridgeInfo& info) {
  const std::string text = bridge_info_text(info);
  fs::path temp = path;
  temp += ".tmp-" + std::to_string(::getpid());
  const auto fail = [&](int err) -> std::expected<void, std::string> {
    ::unlink(temp.c_str());
    return std::unexpected(std::string(std::strerror(err)));
  };
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
  // The mode given to open() is only used for a new file; make sure a leftover one is private too.
  if (::fchmod(fd, 0600) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(err);
  }
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return fail(err);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) return fail(errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
  return {};
}

namespace {

// An environment variable's value when it is set and valid UTF-8.
std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !g_utf8_validate(value, -1, nullptr)) return std::nullopt;
  return std::string(value);
}

bool blank(std::string_view text) { return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos; }

}  // namespace

std::expected<fs::path, std::string> config_data_dir() {
  // The same rule as the application's data directory (files/data_dir), without creating anything.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "com.quillary.studio";
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::unexpected("无法获取 HOME 环境变量");
  return fs::path(home) / ".config" / "com.quillary.studio";
}

std::expected<fs::path, std::string> default_bridge_path() {
  if (auto overridden = env_text("SKETCHLOOM_MCP_BRIDGE"); overridden && !blank(*overridden))
    return fs::path(*overridden);
  auto dir = config_data_dir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / kBridgeFileName;
}

}  // namespace quillary
