#include "net/http_server.hpp"

#include <algorithm>
#include <vector>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include "net/session.hpp"

namespace quillary::net {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {
constexpr std::chrono::milliseconds kFirstBackoff{50}, kLongestBackoff{1000};
}  // namespace

HttpServer::HttpServer(asio::any_io_executor executor, Handler handler, ServerLimits limits)
    : executor_(executor),
      strand_(asio::make_strand(executor)),
      acceptor_(strand_),
      timer_(strand_),
      handler_(std::move(handler)),
      limits_(limits) {}

std::expected<std::shared_ptr<HttpServer>, std::string> HttpServer::listen(asio::any_io_executor executor,
                                                                           const tcp::endpoint& where, Handler handler,
                                                                           ServerLimits limits) {
  auto server = std::make_shared<HttpServer>(executor, std::move(handler), limits);
  boost::system::error_code ec;
  auto& acceptor = server->acceptor_;
  acceptor.open(where.protocol(), ec);
  if (!ec) acceptor.bind(where, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return std::unexpected(ec.message());
  return server;
}

tcp::endpoint HttpServer::local_endpoint() const {
  boost::system::error_code ec;
  return acceptor_.local_endpoint(ec);
}

std::size_t HttpServer::connection_count() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

bool HttpServer::at_cap() const { return connection_count() >= limits_.max_connections; }

bool HttpServer::anyone_waiting() const {
  std::lock_guard lock(mutex_);
  return !waiting_.empty();
}

void HttpServer::start() {
  asio::dispatch(strand_, [self = shared_from_this()] {
    if (!self->stopped_ && !self->accepting_) self->accept_next();
  });
}

// On strand_.
void HttpServer::accept_next() {
  accepting_ = false;
  if (stopped_) return;
  // Paused before counting, so that a session ending meanwhile sees the flag and resumes us.
  paused_ = true;
  if (at_cap() && !anyone_waiting()) return;  // every connection is busy: newcomers wait in the listen queue
  paused_ = false;
  accepting_ = true;
  acceptor_.async_accept(asio::make_strand(executor_),
                         [self = shared_from_this()](const boost::system::error_code& ec, tcp::socket socket) {
                           self->on_accept(ec, std::move(socket));
                         });
}

void HttpServer::on_accept(const boost::system::error_code& ec, tcp::socket socket) {
  accepting_ = false;
  if (stopped_ || ec == asio::error::operation_aborted) return;
  if (ec == asio::error::connection_aborted) return accept_next();
  if (ec) {
    // Out of descriptors (or memory): free one if a connection is idle, and wait before trying
    // again, since the pending connection keeps the listener ready and would spin a core.
    evict_oldest_waiting();
    return back_off();
  }
  backoff_ = {};
  // Over the cap, the newcomer takes the place of the connection that has waited longest for a
  // request; one that is busy is never closed for it.
  if (at_cap()) evict_oldest_waiting();
  // Answers go out whole in one write: holding a small one back for an acknowledgement only adds delay.
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  std::make_shared<Session>(std::move(socket), shared_from_this())->start();
  accept_next();
}

void HttpServer::back_off() {
  backoff_ = std::clamp(backoff_ * 2, kFirstBackoff, kLongestBackoff);
  accepting_ = true;
  timer_.expires_after(backoff_);
  timer_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
    if (!ec && !self->stopped_) self->accept_next();
  });
}

bool HttpServer::evict_oldest_waiting() {
  std::shared_ptr<Session> victim;
  {
    std::lock_guard lock(mutex_);
    while (!victim && !waiting_.empty()) {
      Session* oldest = waiting_.front();
      waiting_.pop_front();
      oldest->listed_waiting_ = false;
      victim = oldest->weak_from_this().lock();  // null while it is being destroyed
    }
  }
  if (!victim) return false;
  victim->close_if_waiting();
  return true;
}

void HttpServer::stop() {
  asio::dispatch(strand_, [self = shared_from_this()] {
    if (self->stopped_) return;
    self->stopped_ = true;
    boost::system::error_code ignored;
    self->acceptor_.close(ignored);
    std::vector<std::shared_ptr<Session>> open;
    {
      std::lock_guard lock(self->mutex_);
      for (Session* session : self->sessions_)
        if (auto alive = session->weak_from_this().lock()) open.push_back(std::move(alive));
    }
    for (auto& session : open) session->stop();
    self->timer_.expires_after(self->limits_.drain_time);
    self->timer_.async_wait([self](const boost::system::error_code& ec) {
      if (!ec) self->cut_all();
    });
  });
}

void HttpServer::cut_all() {
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(mutex_);
    for (Session* session : sessions_)
      if (auto alive = session->weak_from_this().lock()) open.push_back(std::move(alive));
  }
  for (auto& session : open) session->cut();
}

void HttpServer::enlist(Session& session) {
  std::lock_guard lock(mutex_);
  session.registered_ = sessions_.insert(sessions_.end(), &session);
}

void HttpServer::delist(Session& session) {
  {
    std::lock_guard lock(mutex_);
    sessions_.erase(session.registered_);
    if (session.listed_waiting_) waiting_.erase(session.waiting_at_);
    session.listed_waiting_ = false;
  }
  if (paused_.load())
    asio::post(strand_, [self = shared_from_this()] {
      if (!self->paused_.exchange(false) || self->stopped_ || self->accepting_) return;
      self->accept_next();
    });
}

void HttpServer::set_waiting(Session& session, bool waiting) {
  std::lock_guard lock(mutex_);
  if (waiting && !session.listed_waiting_) {
    session.waiting_at_ = waiting_.insert(waiting_.end(), &session);
    session.listed_waiting_ = true;
  } else if (!waiting && session.listed_waiting_) {
    waiting_.erase(session.waiting_at_);
    session.listed_waiting_ = false;
  }
}

}  // namespace quillary::net
