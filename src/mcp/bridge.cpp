#include "mcp/bridge.hpp"

namespace quillary {

void McpBridge::shutdown() {}

std::expected<void, std::string> start_bridge(App&) { return {}; }

}  // namespace quillary
