#pragma once
// A small HTTP/1.1 server on Boost.Beast: one request per connection, a bounded number of
// requests in progress (further connections wait in the listen queue), and a handler that may
// block its worker thread.
#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace quillary {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;
using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

class HttpServer : public std::enable_shared_from_this<HttpServer> {
 public:
  struct Limits {
    std::size_t in_progress = 4;
    std::size_t body_bytes = 64 * 1024 * 1024;
    std::chrono::seconds read_time{10};
  };

  // Binds and listens; the error is the system's message.
  static std::expected<std::shared_ptr<HttpServer>, std::string> listen(boost::asio::any_io_executor executor,
                                                                        const boost::asio::ip::tcp::endpoint& where,
                                                                        HttpHandler handler, Limits limits);
  HttpServer(boost::asio::any_io_executor executor, HttpHandler handler, Limits limits);

  boost::asio::ip::tcp::endpoint local_endpoint() const;
  void start();
  // Closes the listener and every connection still being read; answers being written finish.
  void stop();

 private:
  class Connection;
  void accept_next();
  void finished();

  boost::asio::strand<boost::asio::any_io_executor> strand_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  HttpHandler handler_;
  Limits limits_;
  // Touched only on strand_.
  std::size_t active_ = 0;
  bool accepting_ = false;
  bool stopped_ = false;
  std::vector<std::weak_ptr<Connection>> connections_;
};

}  // namespace quillary
