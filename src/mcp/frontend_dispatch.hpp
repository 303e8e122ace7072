#pragma once
// Hand-over of a tool call to the editor page: "mcp-command" out, "mcp_reply" back.
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "mcp/bridge.hpp"

namespace quillary {

class App;

// Emits the call to "main" and waits (without holding a lock) for the page's reply.
std::expected<nlohmann::json, std::string> dispatch_to_frontend(App& app, const std::string& tool,
                                                                 const nlohmann::json& arguments);

// Delivers the page's reply to the waiting call; an id nobody waits for is dropped.
void deliver_frontend_reply(McpBridge& bridge, const std::string& id, FrontendReply reply);

}  // namespace quillary
