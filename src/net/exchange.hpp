#pragma once
// One request as a handler sees it: the head first, the body only if the handler asks for it.
// A handler answers exactly once, from any thread; until then the connection waits for it.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "net/response.hpp"

namespace quillary::net {

class Session;
class SharedResponse;
using RequestHead = boost::beast::http::request_header<>;
using Request = boost::beast::http::request<boost::beast::http::string_body>;
// What a protocol that takes the connection over (a WebSocket upgrade) is handed: the socket,
// bytes read past the request, and the request itself.
using TakeOver = std::function<void(boost::beast::tcp_stream, boost::beast::flat_buffer, Request)>;

class Exchange {
 public:
  explicit Exchange(std::shared_ptr<Session> session) : session_(std::move(session)) {}

  // Valid until the answer is given; do not touch it from another thread while the body is read.
  const RequestHead& head() const;
  // The peer's IP address as text (empty when the socket no longer knows it).
  std::string remote_address() const;
  // The connection's strand: timers that end in `respond` belong there.
  boost::asio::any_io_executor executor() const;

  // Reads the body, at most `limit` bytes; none when it is larger, malformed or too slow. A body
  // left unread (or cut short) closes the connection after the answer: it is never taken for
  // the next request.
  void read_body(std::size_t limit, std::function<void(std::optional<std::string>)> done) const;
  void respond(Response response) const;
  // The same answer as many other exchanges give (see SharedResponse).
  void respond(std::shared_ptr<const SharedResponse> response) const;
  // Instead of an answer: the connection leaves the server (and its cap) and goes to `then`, on
  // the connection's strand.
  void take_over(TakeOver then) const;

 private:
  std::shared_ptr<Session> session_;
};

using Handler = std::function<void(Exchange)>;

}  // namespace quillary::net
