/*
 * Carries one tool call to the running application over loopback HTTP and blocks until it ends.
 * call_tool_through_bridge reads port and token from the discovery file, hands them to call_bridge
 * and unwraps the reply. call_bridge writes the request by hand and reads until the peer closes.
 * run_step turns asynchronous operations into blocking ones, because the stream's timeouts act on
 * asynchronous operations alone.
 */
#include "mcp/bridge_client.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "mcp/tool_result.hpp"

namespace quillary {

namespace asio = boost::asio;
namespace beast = boost::beast;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Runs one asynchronous step on a private context and answers its error code.
template <class Start>
boost::system::error_code run_step(asio::io_context& io, Start start) {
  // Starts as an error, so a handler that never ran cannot pass for success.
  boost::system::error_code result = asio::error::would_block;
  start([&](boost::system::error_code ec, auto&&...) { result = ec; });
  // A context that has run out of work stays stopped; without the restart, the second step's run()
  // would return at once and leave would_block as its result.
  io.restart();
  io.run();
  return result;
}

}  // namespace

std::expected<json, std::string> call_bridge(const BridgeInfo& info, const json& params) {
  asio::io_context io;
  beast::tcp_stream stream(io);
  const asio::ip::tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), info.port);

  stream.expires_after(3s);
  if (run_step(io, [&](auto done) { stream.async_connect(endpoint, done); }))
    return std::unexpected("无法连接到正在运行的 Quillary 桌面应用，请先打开 Quillary");

  const std::string body = compact_json({{"method", "tools/call"}, {"params", params}});
  // Plain concatenation: the proxy links no formatting library (each one costs start-up time).
  const std::string request = "POST /rpc HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(info.port) +
                              "\r\nAuthorization: Bearer " + info.token +
                              "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body;
  stream.expires_after(5s);
  if (auto ec = run_step(io, [&](auto done) { asio::async_write(stream, asio::buffer(request), done); }))
    return std::unexpected("发送本地桥请求失败: " + ec.message());

  std::string received;
  char chunk[8192];
  for (;;) {
    std::size_t got = 0;
    // Renewed for each chunk, so it limits silence rather than the whole reply. It exceeds the
    // bridge's default 15 s wait for the page, which lets the bridge's own timeout answer arrive
    // first.
    stream.expires_after(20s);
    auto ec = run_step(io, [&](auto done) {
      stream.async_read_some(asio::buffer(chunk), [&got, done](boost::system::error_code e, std::size_t n) {
        got = n;
        done(e);
      });
    });
    // Appended before the error is examined, so bytes that come with an error are kept.
    received.append(chunk, got);
    // The request asked for "Connection: close", so end of file marks the end of the reply;
    // Content-Length is not consulted.
    if (ec == asio::error::eof) break;
    if (ec == asio::error::interrupted) continue;
    if (ec) return std::unexpected("读取本地桥响应失败: " + ec.message());
  }

  const auto head_end = received.find("\r\n\r\n");
  if (head_end == std::string::npos) return std::unexpected("本地桥返回了无效的 HTTP 响应");
  try {
    return json::parse(received.substr(head_end + 4));
  } catch (const json::exception& e) {
    return std::unexpected(std::string("解析本地桥 JSON 失败: ") + e.what());
  }
}

json call_tool_through_bridge(const json& params) {
  auto path = default_bridge_path();
  if (!path) return tool_error_result(path.error());
  std::error_code ec;
  std::ifstream file(*path, std::ios::binary);
  // On Linux a directory can be opened as a stream, so the file type is tested as well.
  if (!std::filesystem::is_regular_file(*path, ec) || !file)
    return tool_error_result("未找到 Quillary 运行时桥接信息，请先启动 Quillary 桌面应用");
  auto info = parse_bridge_info(std::string(std::istreambuf_iterator<char>(file), {}));
  if (!info) return tool_error_result("桥接配置文件损坏: " + info.error());
  auto answer = call_bridge(*info, params);
  if (!answer) return tool_error_result(answer.error());
  if (answer->is_object()) {
    // A result wins over an error. A failed tool also arrives here, already shaped as a tool error
    // result, and passes through unchanged.
    if (auto result = answer->find("result"); result != answer->end()) return *result;
    if (auto error = answer->find("error"); error != answer->end() && error->is_string())
      return tool_error_result(error->get<std::string>());
  }
  return tool_error_result("Quillary 返回了未知错误");
}

}  // namespace quillary
