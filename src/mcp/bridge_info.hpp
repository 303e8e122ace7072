#pragma once
// The discovery record: where the running application's bridge listens, and how outsiders find it.
// The proxy links this alone, so it stays free of the writer, GLib and OpenSSL: every library the
// proxy loads is start-up time an assistant's client waits for (the bridge writes the file).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillary {

struct BridgeInfo {
  std::uint16_t port = 0;
  std::string token;
  std::uint32_t pid = 0;
};

inline constexpr std::string_view kBridgeFileName = "mcp-bridge.json";

// The file's exact form: two-space indentation, keys "port", "token", "pid", no final newline.
std::string bridge_info_text(const BridgeInfo& info);
// All three keys are required; the error is the parser's message.
std::expected<BridgeInfo, std::string> parse_bridge_info(std::string_view text);

// Where a process other than the application looks for the record: SKETCHLOOM_MCP_BRIDGE when it
// is set and not blank, else the application data directory's file.
std::expected<std::filesystem::path, std::string> default_bridge_path();

}  // namespace quillary
