/*
 * Defines two commands: one reports the bridge's state, the other hands the page's answer to the
 * tool call that waits for it under the same id.
 */
#include "mcp/mcp_commands.hpp"

#include <filesystem>

#include "main/app.hpp"
#include "mcp/frontend_dispatch.hpp"

namespace quillary {

namespace {

Result mcp_status(const Call& call) {
  const McpBridge& bridge = call.app.bridge;
  const auto info = bridge.info();
  const auto path = bridge.bridge_path();
  std::error_code ec;
  const auto binary = std::filesystem::read_symlink("/proc/self/exe", ec);
  json status{{"running", bridge.running.load()},
              {"port", info ? json(info->port) : json(nullptr)},
              {"bridgePath", path ? json(path->string()) : json(nullptr)},
              {"binaryPath", nullptr},
              {"configSnippet", nullptr}};
  // If the link cannot be read, both fields stay null and the rest of the status is still
  // returned.
  if (!ec) {
    status["binaryPath"] = binary.string();
    status["configSnippet"] = {
        {"mcpServers", {{"quillary", {{"command", binary.string()}, {"args", json::array({"--mcp"})}}}}}};
  }
  return status;
}

Result mcp_reply(const Call& call) {
  FrontendReply reply{call.args.boolean("ok"), std::nullopt, call.args.opt_str("error")};
  // A null result stays unset, and for a successful call dispatch_to_frontend then answers with an
  // object whose "ok" is true.
  if (const json& result = call.args.value("result"); !result.is_null()) reply.result = result;
  deliver_frontend_reply(call.app.bridge, call.args.str("id"), std::move(reply));
  return nullptr;
}

}  // namespace

void register_mcp_commands(App& app) {
  app.commands.define("mcp_status", mcp_status);
  app.commands.define("mcp_reply", mcp_reply);
}

}  // namespace quillary
