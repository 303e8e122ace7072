/*
 * Accepts TCP connections, reads one HTTP request from each, hands it to the handler, sends the
 * answer and ends the connection. After listen has bound the port, start sets off a loop in which
 * accept_next re-arms itself until the in-progress limit or stop ends it. Each connection runs on
 * its own strand and reports back through finished, which frees its slot and restarts a paused
 * loop. The server's counter and flags change on strand_ alone, and pending callbacks hold shared
 * pointers that keep server and connections alive.
 */
#include "mcp/http_server.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

namespace quillary {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

class HttpServer::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, std::shared_ptr<HttpServer> server)
      : stream_(std::move(socket)), server_(std::move(server)) {}

  void start() {
    // A larger body makes the read fail, so on_read ends the connection without calling the
    // handler.
    parser_.body_limit(server_->limits_.body_bytes);
    stream_.expires_after(server_->limits_.read_time);
    http::async_read(stream_, buffer_, parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
  }

  // Runs on the connection's strand: stop waiting for a request that has not arrived.
  void close() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      if (!self->reading_) return;
      beast::error_code ignored;
      // Closing the socket makes the pending read complete with an error, and on_read then calls
      // done, so the slot is freed by the usual path.
      self->stream_.socket().close(ignored);
    });
  }

 private:
  void on_read(beast::error_code ec) {
    reading_ = false;
    if (ec) return done();
    // The handler may block this worker (a forwarded tool call waits for the page).
    response_ = server_->handler_(parser_.get());
    response_.keep_alive(false);
    response_.prepare_payload();
    // The read deadline would otherwise still apply to the write, and a handler that blocked
    // longer than read_time would lose its answer.
    stream_.expires_never();
    http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code, std::size_t) {
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      self->done();
    });
  }

  void done() { server_->finished(); }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  http::request_parser<http::string_body> parser_;
  HttpResponse response_;
  std::shared_ptr<HttpServer> server_;
  bool reading_ = true;
};

HttpServer::HttpServer(asio::any_io_executor executor, HttpHandler handler, Limits limits)
    : strand_(asio::make_strand(executor)), acceptor_(strand_), retry_(strand_), handler_(std::move(handler)), limits_(limits) {}

std::expected<std::shared_ptr<HttpServer>, std::string> HttpServer::listen(asio::any_io_executor executor,
                                                                           const tcp::endpoint& where,
                                                                           HttpHandler handler, Limits limits) {
  auto server = std::make_shared<HttpServer>(executor, std::move(handler), limits);
  beast::error_code ec;
  auto& acceptor = server->acceptor_;
  acceptor.open(where.protocol(), ec);
  if (!ec) acceptor.bind(where, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return std::unexpected(ec.message());
  return server;
}

// With port 0 in the requested endpoint, this tells which port the system chose; on failure, such
// as after the acceptor is closed, it returns a default endpoint.
tcp::endpoint HttpServer::local_endpoint() const {
  beast::error_code ec;
  return acceptor_.local_endpoint(ec);
}

void HttpServer::start() {
  asio::dispatch(strand_, [self = shared_from_this()] {
    if (self->stopped_ || self->accepting_) return;
    self->accept_next();
  });
}

void HttpServer::stop() {
  asio::dispatch(strand_, [self = shared_from_this()] {
    self->stopped_ = true;
    beast::error_code ignored;
    self->acceptor_.close(ignored);
    self->retry_.cancel();
    for (auto& weak : self->connections_)
      if (auto connection = weak.lock()) connection->close();
    self->connections_.clear();
  });
}

// On strand_: take the next connection unless the limit is reached; `finished` resumes.
void HttpServer::accept_next() {
  // With in_progress at 4, the loop pauses after the fourth connection; when one finishes, active_
  // falls to 3 and finished starts it again.
  if (stopped_ || active_ >= limits_.in_progress) {
    accepting_ = false;
    return;
  }
  accepting_ = true;
  // A separate strand on the inner executor keeps a blocked handler from holding up strand_, as
  // long as another thread runs the executor.
  acceptor_.async_accept(asio::make_strand(strand_.get_inner_executor()),
                         [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
                           if (self->stopped_) {
                             self->accepting_ = false;
                             return;
                           }
                           if (ec) {
                             // Out of descriptors or similar: try again shortly instead of spinning.
                             self->retry_.expires_after(std::chrono::milliseconds(100));
                             // accepting_ stays true during the wait, so finished cannot start a
                             // second accept. A cancelled wait also lands in accept_next, where
                             // stopped_ ends the loop.
                             self->retry_.async_wait([self](beast::error_code) { self->accept_next(); });
                             return;
                           }
                           ++self->active_;
                           auto connection = std::make_shared<Connection>(std::move(socket), self);
                           std::erase_if(self->connections_, [](auto& w) { return w.expired(); });
                           self->connections_.push_back(connection);
                           connection->start();
                           self->accept_next();
                         });
}

void HttpServer::finished() {
  asio::post(strand_, [self = shared_from_this()] {
    --self->active_;
    if (!self->accepting_ && !self->stopped_) self->accept_next();
  });
}

}  // namespace quillary
