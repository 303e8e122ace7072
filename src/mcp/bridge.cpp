#include "mcp/bridge.hpp"

#include <unistd.h>

#include <boost/asio/post.hpp>

#include "files/atomic_write.hpp"
#include "files/data_dir.hpp"
#include "main/app.hpp"
#include "main/uuid.hpp"
#include "mcp/bridge_endpoint.hpp"
#include "net/http_server.hpp"

namespace quillary {

namespace fs = std::filesystem;

McpBridge::~McpBridge() { shutdown(); }

void McpBridge::add_pending(const std::string& id, std::promise<FrontendReply> sender) {
  std::lock_guard lock(pending_mutex_);
  pending_.insert_or_assign(id, std::move(sender));
}

std::optional<std::promise<FrontendReply>> McpBridge::take_pending(const std::string& id) {
  std::lock_guard lock(pending_mutex_);
  auto node = pending_.extract(id);
  if (node.empty()) return std::nullopt;
  return std::move(node.mapped());
}

std::optional<fs::path> McpBridge::bridge_path() const {
  std::lock_guard lock(path_mutex_);
  return bridge_path_;
}

std::optional<BridgeInfo> McpBridge::info() const {
  std::lock_guard lock(info_mutex_);
  return info_;
}

void McpBridge::shutdown() {
  running = false;
  shut_down = true;
  std::shared_ptr<net::HttpServer> server;
  {
    std::lock_guard lock(server_mutex_);
    server = std::move(server_);
  }
  if (server) server->stop();
  std::optional<fs::path> path;
  {
    std::lock_guard lock(path_mutex_);
    path = std::exchange(bridge_path_, std::nullopt);
  }
  if (path) {
    std::error_code ignored;
    fs::remove(*path, ignored);
  }
  // Waiting calls wake up at once instead of holding the exit for their full wait.
  std::map<std::string, std::promise<FrontendReply>> dropped;
  {
    std::lock_guard lock(pending_mutex_);
    dropped.swap(pending_);
  }
}

namespace {

// A few clients at a time is all a loopback bridge ever sees.
constexpr net::ServerLimits kLimits{.max_connections = 64, .body_time = std::chrono::seconds(30)};

net::Response owned(HttpResponse response) {
  net::Response answer(response.result(), std::move(response.body()));
  answer.head = std::move(response.base());
  return answer;
}

void answer(App& app, const net::Exchange& exchange, const std::optional<std::string>& body) {
  // Nothing thrown here may end the process (a pool thread has no one to catch it).
  try {
    exchange.respond(owned(answer_bridge_body(app, body)));
  } catch (const std::exception& error) {
    exchange.respond(owned(json_response(500, {{"error", error.what()}})));
  }
}

// The head is checked before any of the body is read; an admitted call runs on the bridge's
// own workers, since a forwarded tool call may wait for the page. What is answered at once stays
// on the network thread: handing it to a worker and back costs more than the answer.
void serve(App& app, const std::string& expected, const net::Exchange& exchange) {
  if (auto refusal = refuse_bridge_request(app, exchange.head(), expected)) return exchange.respond(owned(std::move(*refusal)));
  exchange.read_body(kBridgeBodyLimit, [&app, exchange](std::optional<std::string> body) {
    if (answered_at_once(body)) return answer(app, exchange, body);
    boost::asio::post(app.runtime.bridge, [&app, exchange, body = std::move(body)] { answer(app, exchange, body); });
  });
}

}  // namespace

std::expected<void, std::string> start_bridge(App& app) {
  namespace asio = boost::asio;
  McpBridge& bridge = app.bridge;
  const asio::ip::tcp::endpoint loopback(asio::ip::make_address_v4("127.0.0.1"), 0);
  BridgeInfo info{0, new_uuid(), static_cast<std::uint32_t>(::getpid())};
  auto server = net::HttpServer::listen(
      app.runtime.network.get_executor(), loopback,
      [&app, expected = "Bearer " + info.token](net::Exchange exchange) { serve(app, expected, exchange); }, kLimits);
  if (!server) return std::unexpected("启动 MCP 本地桥失败: " + server.error());
  info.port = (*server)->local_endpoint().port();
  if (info.port == 0) return std::unexpected("无法读取 MCP 本地监听端口");

  auto dir = app_data_dir();
  if (!dir) return std::unexpected(dir.error());
  const fs::path path = *dir / kBridgeFileName;
  // Owner-only, also when an older file had wider permissions; replaced atomically.
  if (auto written = atomic_write(path, bridge_info_text(info), 0600); !written) return std::unexpected(written.error());

  bridge.shut_down = false;
  bridge.running = true;
  {
    std::lock_guard lock(bridge.path_mutex_);
    bridge.bridge_path_ = path;
  }
  {
    std::lock_guard lock(bridge.info_mutex_);
    bridge.info_ = std::move(info);
  }
  {
    std::lock_guard lock(bridge.server_mutex_);
    bridge.server_ = *server;
  }
  (*server)->start();
  return {};
}

}  // namespace quillary
