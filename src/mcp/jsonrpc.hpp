#pragma once
// The protocol's method table as the proxy answers it.
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

namespace quillary {

// Runs one "tools/call" against the application; answers the tool result (errors included).
using ToolCaller = std::function<nlohmann::json(const nlohmann::json& params)>;

// The answer to one message, or nothing for a message without "id".
std::optional<nlohmann::json> handle_jsonrpc_request(const nlohmann::json& message, const ToolCaller& call_tool);

// The answer to a line that is not JSON.
nlohmann::json parse_error_response(std::string_view parser_message);

}  // namespace quillary
