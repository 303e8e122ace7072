#pragma once
// The one HTTP/1.1 server layer of the application, on Boost.Beast: one listener, one session
// type, a deadline on every socket wait, a connection cap, accept back-off when descriptors run
// out, and a stop that never waits for peers. What a request means is the handler's business.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <expected>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "net/exchange.hpp"
#include "net/server_limits.hpp"

namespace quillary::net {

class HttpServer : public std::enable_shared_from_this<HttpServer> {
 public:
  // Binds and listens; the error is the system's message. Serving begins with `start`.
  static std::expected<std::shared_ptr<HttpServer>, std::string> listen(boost::asio::any_io_executor executor,
                                                                        const boost::asio::ip::tcp::endpoint& where,
                                                                        Handler handler, ServerLimits limits = {});
  HttpServer(boost::asio::any_io_executor executor, Handler handler, ServerLimits limits);

  boost::asio::ip::tcp::endpoint local_endpoint() const;
  void start();
  // Returns at once. The listener closes, connections waiting for a request close, busy ones
  // close after their answer, and whatever is left after `drain_time` is cut.
  void stop();
  // Open connections (for tests and figures).
  std::size_t connection_count() const;

 private:
  friend class Session;
  using Registry = std::list<Session*>;

  void accept_next();
  void on_accept(const boost::system::error_code& ec, boost::asio::ip::tcp::socket socket);
  void back_off();
  bool at_cap() const;
  bool anyone_waiting() const;
  bool evict_oldest_waiting();
  void cut_all();

  // Called by sessions.
  void enlist(Session& session);
  void delist(Session& session);
  void set_waiting(Session& session, bool waiting);

  boost::asio::any_io_executor executor_;
  boost::asio::strand<boost::asio::any_io_executor> strand_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer timer_;  // accept back-off, then the drain deadline
  Handler handler_;
  ServerLimits limits_;

  // On strand_ only (but `paused_`, which sessions read).
  bool accepting_ = false;
  bool stopped_ = false;
  std::atomic<bool> paused_{false};  // at the cap with nobody to evict; a session's end resumes
  std::chrono::milliseconds backoff_{0};

  mutable std::mutex mutex_;  // guards the two registries; never held while calling out
  Registry sessions_;
  Registry waiting_;  // sessions waiting for a request, longest waiting first
};

}  // namespace quillary::net
