/*
 * Builds HTTP/1.1 requests as plain strings and exchanges one of them for a parsed answer over a
 * fresh blocking connection. Text from http_request is normally handed to http_exchange, which
 * also takes any other string because it never inspects what it sends. Failures are not thrown
 * from the exchange steps but show up as a default HttpAnswer.
 */
#pragma once
// A tiny HTTP/1.1 client for tests: sends exactly the request text it is given to 127.0.0.1.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

namespace quillary::testing {

struct HttpAnswer {
  int status = 0;  // 0: the connection failed
  boost::beast::http::fields headers;
  std::string body;
  std::string header(const char* name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string("<none>") : std::string(it->value());
  }
};

inline std::string http_request(const std::string& method, const std::string& target, const std::string& host,
                                const std::vector<std::pair<std::string, std::string>>& headers = {},
                                const std::string& body = "") {
  std::string text = method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n";
  for (const auto& [name, value] : headers) text += name + ": " + value + "\r\n";
  // A POST with no body still announces a length of 0, while other methods stay silent about it.
  if (!body.empty() || method == "POST") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return text + "\r\n" + body;
}

inline HttpAnswer http_exchange(std::uint16_t port, const std::string& request) {
  namespace asio = boost::asio;
  namespace http = boost::beast::http;
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  boost::system::error_code ec;
  socket.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
  if (ec) return {};
  // The read below overwrites ec, so the result depends on whether a whole response can be read,
  // not on this write.
  asio::write(socket, asio::buffer(request), ec);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(socket, buffer, response, ec);
  // A cut or malformed response also ends here with status 0.
  if (ec) return {};
  return {static_cast<int>(response.result_int()), response.base(), response.body()};
}

}  // namespace quillary::testing
