#pragma once
// The proxy's side of the loopback endpoint: one HTTP exchange per tool call.
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "mcp/bridge_info.hpp"

namespace quillary {

// Sends {"method": "tools/call", "params": params} and answers the parsed JSON body of the reply
// (whatever its status), or the failure text for the client.
std::expected<nlohmann::json, std::string> call_bridge(const BridgeInfo& info, const nlohmann::json& params);

// The whole "tools/call" as the proxy runs it: find and read the discovery file anew, call the
// bridge, and turn every failure into a tool error result.
nlohmann::json call_tool_through_bridge(const nlohmann::json& params);

}  // namespace quillary
