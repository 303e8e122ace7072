#pragma once
// One connection of an `HttpServer`: wait for a request head, hand it to the handler, read the
// body only if asked, write the answer, and start over while the peer keeps the connection. All
// of it runs on the connection's strand.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/string_body.hpp>

#include "net/http_server.hpp"
#include "net/shared_response.hpp"

namespace quillary::net {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(boost::asio::ip::tcp::socket socket, std::shared_ptr<HttpServer> server);
  ~Session();

  void start();
  // From any thread.
  void close_if_waiting();  // the server needs the slot
  void stop();              // the server is stopping
  void cut();               // the drain deadline passed

  // What `Exchange` forwards.
  const RequestHead& head() const { return parser_->get().base(); }
  boost::asio::any_io_executor executor() { return stream_.get_executor(); }
  std::string remote_address() const;
  void read_body(std::size_t limit, std::function<void(std::optional<std::string>)> done);
  void respond(Response response);
  void respond(std::shared_ptr<const SharedResponse> response);
  void take_over(TakeOver then);

 private:
  friend class HttpServer;
  enum class Phase { waiting, handling, reading_body, writing, closing, closed };

  void wait_for_request();
  void on_head(const boost::system::error_code& ec);
  void on_body(const boost::system::error_code& ec, const std::function<void(std::optional<std::string>)>& done);
  void write(Response response);
  void write(std::shared_ptr<const SharedResponse> response);
  void write_part();
  void on_written(const boost::system::error_code& ec);
  void close();
  void linger();
  void discard();
  void enter(Phase phase);

  boost::beast::tcp_stream stream_;
  // The connection's strand, kept apart from the stream: a stream taken over is gone, and a late
  // stop must still find the strand.
  boost::asio::any_io_executor strand_;
  std::shared_ptr<HttpServer> server_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::optional<boost::beast::http::response<boost::beast::http::span_body<const char>>> response_;
  std::optional<boost::beast::http::response_serializer<boost::beast::http::span_body<const char>>> serializer_;
  std::string_view wire_left_;  // what is still to go of a shared answer
  std::shared_ptr<const void> body_owner_;  // keeps what is being written alive
  Phase phase_ = Phase::closed;
  bool keep_alive_ = false;
  bool keep_after_write_ = false;  // what the answer being written told the peer
  bool stopping_ = false;

  // Owned by the server, under its mutex.
  HttpServer::Registry::iterator registered_;
  HttpServer::Registry::iterator waiting_at_;
  bool listed_waiting_ = false;
};

}  // namespace quillary::net
