/*
 * Turns a BridgeInfo into the JSON text of the discovery record and back, and works out where that
 * record lies. Reading is strict: a syntax error, a missing key, a wrong type or a number out of
 * range comes back as an error string, so no JSON exception leaves parse_bridge_info.
 */
#include "mcp/bridge_info.hpp"

#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>

#include "files/data_dir.hpp"
#include "text/utf8.hpp"

namespace quillary {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

std::string bridge_info_text(const BridgeInfo& info) {
  // The ordered type keeps the insertion order; plain json would sort the keys to pid, port,
  // token.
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
      // An unsigned value above the signed 64-bit range wraps to a negative one in the conversion,
      // so n < 0 rejects it too: 18446744073709551615 arrives as -1.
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

namespace {

// An environment variable's value when it is set and valid UTF-8.
std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

bool blank(std::string_view text) { return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos; }

}  // namespace

std::expected<fs::path, std::string> default_bridge_path() {
  // An override that is not valid UTF-8 counts as unset, since env_text drops it.
  if (auto overridden = env_text("SKETCHLOOM_MCP_BRIDGE"); overridden && !blank(*overridden))
    return fs::path(*overridden);
  auto dir = app_data_dir_path();
  if (!dir) return std::unexpected(dir.error());
  return *dir / kBridgeFileName;
}

}  // namespace quillary
