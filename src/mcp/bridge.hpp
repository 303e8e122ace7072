#pragma once
// The automation bridge's state: the running flag, the tool calls waiting for the editor page,
// and the discovery file this process wrote. `pending`, the path and the record each have their
// own mutex; no code holds two of them at once, nor any of them while waiting.
#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "mcp/bridge_info.hpp"

namespace quillary {

class App;
namespace net {
class HttpServer;
}

// What the editor page reported for one forwarded call.
struct FrontendReply {
  bool ok = false;
  std::optional<nlohmann::json> result;  // null counts as absent
  std::optional<std::string> error;
};

class McpBridge {
 public:
  ~McpBridge();

  std::atomic<bool> running{false};
  // Set by shutdown: a tool call that would wait for the page fails at once instead.
  std::atomic<bool> shut_down{false};
  // How long a forwarded call waits for the page.
  std::chrono::milliseconds reply_wait{std::chrono::seconds(15)};

  // The one-shot reply channels, keyed by request id.
  void add_pending(const std::string& id, std::promise<FrontendReply> sender);
  std::optional<std::promise<FrontendReply>> take_pending(const std::string& id);

  std::optional<std::filesystem::path> bridge_path() const;
  std::optional<BridgeInfo> info() const;

  // Stops serving and deletes the discovery file; safe to call more than once or never started.
  void shutdown();

 private:
  friend std::expected<void, std::string> start_bridge(App& app);

  mutable std::mutex pending_mutex_;
  std::map<std::string, std::promise<FrontendReply>> pending_;
  mutable std::mutex path_mutex_;
  std::optional<std::filesystem::path> bridge_path_;
  mutable std::mutex info_mutex_;
  std::optional<BridgeInfo> info_;
  std::mutex server_mutex_;
  std::shared_ptr<net::HttpServer> server_;
};

// Starts the bridge for the running application; an error text when it cannot.
std::expected<void, std::string> start_bridge(App& app);

}  // namespace quillary
