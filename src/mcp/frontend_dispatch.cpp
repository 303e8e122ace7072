#include "mcp/frontend_dispatch.hpp"

#include <future>

#include "main/app.hpp"
#include "main/uuid.hpp"

namespace quillary {

using nlohmann::json;

namespace {

constexpr const char* kTimeout = "前端执行超时（15秒），请确认 SketchLoom 主窗口已加载完成";

}  // namespace

std::expected<json, std::string> dispatch_to_frontend(App& app, const std::string& tool, const json& arguments) {
  McpBridge& bridge = app.bridge;
  const std::string id = new_uuid();
  std::promise<FrontendReply> sender;
  auto receiver = sender.get_future();
  bridge.add_pending(id, std::move(sender));

  // Windows are known on the main thread only; the check and the emit happen there together.
  json command{{"id", id}, {"tool", tool}, {"arguments", arguments}};
  app.host.post_to_main([&host = app.host, &bridge, id, command = std::move(command)] {
    if (!host.window_exists("main")) {
      if (auto waiting = bridge.take_pending(id))
        waiting->set_value(FrontendReply{false, std::nullopt, "Quillary 主编辑窗口尚未就绪"});
      return;
    }
    host.emit("main", "mcp-command", command);
  });

  if (receiver.wait_for(bridge.reply_wait) != std::future_status::ready) {
    bridge.take_pending(id);
    return std::unexpected(kTimeout);
  }
  FrontendReply reply;
  try {
    reply = receiver.get();
  } catch (const std::future_error&) {
    return std::unexpected(kTimeout);  // the bridge shut down while the call waited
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
