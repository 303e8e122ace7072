#include "mcp/frontend_dispatch.hpp"

#include <future>

#include "main/app.hpp"
#include "main/uuid.hpp"

namespace quillary {

using nlohmann::json;

namespace {

constexpr const char* kTimeout = "前端执行超时（15秒），请确认 SketchLoom 主窗口已加载完成";
constexpr const char* kEmitFailed = "派发指令到前端失败: ";
constexpr const char* kQuitting = "Quillary 正在退出，指令未执行";

void fail_pending(McpBridge& bridge, const std::string& id, std::string error) {
  if (auto waiting = bridge.take_pending(id)) waiting->set_value(FrontendReply{false, std::nullopt, std::move(error)});
}

}  // namespace

std::expected<json, std::string> dispatch_to_frontend(App& app, const std::string& tool, const json& arguments) {
  McpBridge& bridge = app.bridge;
  const std::string id = new_uuid();
  std::promise<FrontendReply> sender;
  auto receiver = sender.get_future();
  bridge.add_pending(id, std::move(sender));
  // Shutting down drops every waiting call; one that arrives after that must not wait either.
  if (bridge.shut_down) {
    bridge.take_pending(id);
    return std::unexpected(kQuitting);
  }

  // Windows are known on the main thread only; the check and the emit happen there together.
  json command{{"id", id}, {"tool", tool}, {"arguments", arguments}};
  app.host.post_to_main([&host = app.host, &bridge, id, command = std::move(command)] {
    if (!host.window_exists("main")) return fail_pending(bridge, id, "Quillary 主编辑窗口尚未就绪");
    host.emit_reported("main", "mcp-command", command,
                       [&bridge, id](std::string reason) { fail_pending(bridge, id, kEmitFailed + reason); });
  });

  if (receiver.wait_for(bridge.reply_wait) != std::future_status::ready) {
    bridge.take_pending(id);
    return std::unexpected(kTimeout);
  }
  FrontendReply reply;
  try {
    reply = receiver.get();
  } catch (const std::future_error&) {
    return std::unexpected(kQuitting);  // the bridge shut down while the call waited
  }
  if (reply.ok) return reply.result.value_or(json{{"ok", true}});
  return std::unexpected(reply.error.value_or("前端执行失败"));
}

void deliver_frontend_reply(McpBridge& bridge, const std::string& id, FrontendReply reply) {
  if (reply.result && reply.result->is_null()) reply.result.reset();
  if (auto waiting = bridge.take_pending(id)) {
    try {
      waiting->set_value(std::move(reply));
    } catch (const std::future_error&) {
    }
  }
}

}  // namespace quillary
