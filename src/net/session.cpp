/*
 * Runs one connection as a chain of asynchronous steps: wait for a head, call the handler, read
 * the body if asked, write the answer, then wait again or linger and close. The phase says which
 * step is current, and completions check it first, since a close may have overtaken them. Pending
 * operations hold a shared pointer to the session, so it is destroyed only when none is left.
 * Calls that change its state are dispatched or posted to the strand, which lets handlers answer
 * from other threads.
 */
#include "net/session.hpp"

#include <algorithm>
#include <limits>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>

namespace quillary::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {
// After the last answer, what the peer still sends is read and dropped for a moment, so that
// closing with unread bytes does not reset the connection before the peer has read the answer.
constexpr auto kLinger = std::chrono::seconds(1);
constexpr std::size_t kDiscard = 16 * 1024;
// One write of a shared answer; the deadline is renewed after each.
constexpr std::size_t kWritePart = 256 * 1024;
}  // namespace

Session::Session(tcp::socket socket, std::shared_ptr<HttpServer> server)
    : stream_(std::move(socket)), strand_(stream_.get_executor()), server_(std::move(server)) {
  // The server keeps a plain pointer, so the destructor must take it off the list again.
  server_->enlist(*this);
}

Session::~Session() { server_->delist(*this); }

void Session::start() {
  asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->wait_for_request(); });
}

void Session::close_if_waiting() {
  asio::post(strand_, [self = shared_from_this()] {
    // Checked again on this strand: a request may have arrived since the server picked this
    // session, and a busy connection must not be closed.
    if (self->phase_ == Phase::waiting) self->close();
  });
}

void Session::stop() {
  asio::post(strand_, [self = shared_from_this()] {
    // A busy session only notes the flag; the end of its current answer acts on it.
    self->stopping_ = true;
    if (self->phase_ == Phase::waiting) self->close();
  });
}

void Session::cut() {
  asio::post(strand_, [self = shared_from_this()] { self->close(); });
}

void Session::enter(Phase phase) {
  const bool waiting = phase == Phase::waiting;
  // The server is told only when waiting begins or ends, as set_waiting takes its mutex. Going
  // from handling to reading the body, for example, does not call it.
  if (waiting != (phase_ == Phase::waiting)) server_->set_waiting(*this, waiting);
  phase_ = phase;
}

void Session::wait_for_request() {
  if (stopping_) return close();
  enter(Phase::waiting);
  // Each request needs a fresh parser, but buffer_ is kept: it may already hold the start of the
  // next request.
  parser_.emplace();
  parser_->header_limit(server_->limits_.head_bytes);
  // The handler sets the real limit when it asks for the body; a missing limit would refuse
  // every declared length here.
  parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
  stream_.expires_after(server_->limits_.head_time);
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](const beast::error_code& ec, std::size_t) { self->on_head(ec); });
}

void Session::on_head(const beast::error_code& ec) {
  if (phase_ != Phase::waiting) return;
  if (ec) return close();
  enter(Phase::handling);
  stream_.expires_never();
  keep_alive_ = parser_->get().keep_alive();
  try {
    server_->handler_(Exchange(shared_from_this()));
  } catch (...) {
    // If the handler had answered before it threw, the phase has moved on and this second answer
    // is ignored.
    keep_alive_ = false;
    write(Response(http::status::internal_server_error));
  }
}

void Session::read_body(std::size_t limit, std::function<void(std::optional<std::string>)> done) {
  asio::dispatch(stream_.get_executor(), [self = shared_from_this(), limit, done = std::move(done)]() mutable {
    if (self->phase_ != Phase::handling) return done(std::nullopt);
    auto& parser = *self->parser_;
    // A request without a body is complete once its head is, so there is nothing to wait for.
    if (parser.is_done()) return done(std::move(parser.get().body()));
    // With a limit of 1000, a declared length of 1001 is refused before any more is read. A
    // chunked body declares no length, so the parser's own limit below stops it while reading.
    if (auto length = parser.content_length(); length && *length > limit) {
      self->keep_alive_ = false;  // the body stays unread
      return done(std::nullopt);
    }
    parser.body_limit(limit);
    self->enter(Phase::reading_body);
    self->stream_.expires_after(self->server_->limits_.body_time);
    http::async_read(self->stream_, self->buffer_, parser,
                     [self, done = std::move(done)](const beast::error_code& ec, std::size_t) { self->on_body(ec, done); });
  });
}

void Session::on_body(const beast::error_code& ec, const std::function<void(std::optional<std::string>)>& done) {
  if (phase_ != Phase::reading_body) return;
  // Back to handling before done runs, because an answer is accepted only in that phase. This
  // holds after a failed read too: the handler still has to answer.
  enter(Phase::handling);
  stream_.expires_never();
  if (ec) {
    keep_alive_ = false;
    return done(std::nullopt);
  }
  done(std::move(parser_->get().body()));
}

void Session::respond(Response response) {
  asio::dispatch(stream_.get_executor(),
                 [self = shared_from_this(), response = std::move(response)]() mutable { self->write(std::move(response)); });
}

void Session::respond(std::shared_ptr<const SharedResponse> response) {
  asio::dispatch(stream_.get_executor(),
                 [self = shared_from_this(), response = std::move(response)]() mutable { self->write(std::move(response)); });
}

std::string Session::remote_address() const {
  boost::system::error_code ec;
  const auto endpoint = stream_.socket().remote_endpoint(ec);
  return ec ? std::string{} : endpoint.address().to_string();
}

void Session::take_over(TakeOver then) {
  asio::dispatch(stream_.get_executor(), [self = shared_from_this(), then = std::move(then)]() mutable {
    if (self->phase_ != Phase::handling || self->stopping_) return self->close();
    // Marked closed first: the server no longer counts it, and a later stop leaves it alone.
    self->enter(Phase::closed);
    self->stream_.expires_never();
    then(std::move(self->stream_), std::move(self->buffer_), self->parser_->release());
  });
}

void Session::write(Response response) {
  if (phase_ != Phase::handling) return;  // already answered, or the connection is gone
  if (!parser_->is_done()) keep_alive_ = false;
  response_.emplace(std::move(response.head));
  // Only a view of the bytes; body_owner_ has to keep them alive until the write ends.
  response_->body() = {response.body.data(), response.body.size()};
  body_owner_ = std::move(response.owner);
  keep_after_write_ = keep_alive_ && !stopping_;
  response_->keep_alive(keep_after_write_);
  response_->prepare_payload();
  enter(Phase::writing);
  serializer_.emplace(*response_);
  write_part();
}

void Session::write(std::shared_ptr<const SharedResponse> response) {
  if (phase_ != Phase::handling) return;
  if (!parser_->is_done()) keep_alive_ = false;
  // The ready-made bytes are shared between connections, so one that will close after this answer
  // takes the other overload, which sets the Connection header to match.
  if (!keep_alive_ || stopping_) return write(Response(response->response()));
  // The view is taken before the pointer is moved into body_owner_, which then keeps its bytes
  // alive.
  wire_left_ = response->wire();
  body_owner_ = std::move(response);
  keep_after_write_ = true;
  enter(Phase::writing);
  write_part();
}

// The write deadline is one of progress: a peer that reads a large answer steadily, however slowly,
// gets all of it; one that stops reading for the whole write time is cut.
void Session::write_part() {
  stream_.expires_after(server_->limits_.write_time);
  // A serializer exists only for an ordinary answer; on_written clears it, so a later shared
  // answer takes the raw path below.
  if (serializer_) {
    http::async_write_some(stream_, *serializer_, [self = shared_from_this()](const beast::error_code& ec, std::size_t) {
      if (self->phase_ != Phase::writing) return;
      if (ec || self->serializer_->is_done()) return self->on_written(ec);
      self->write_part();
    });
    return;
  }
  // An answer of 600 KiB is offered as 256, 256 and 88 KiB if each write takes its whole part.
  const std::size_t part = std::min(wire_left_.size(), kWritePart);
  stream_.async_write_some(asio::buffer(wire_left_.data(), part),
                           [self = shared_from_this()](const beast::error_code& ec, std::size_t written) {
                             if (self->phase_ != Phase::writing) return;
                             // A write may take less than it was offered, so only what was really
                             // sent is dropped.
                             self->wire_left_.remove_prefix(written);
                             if (ec || self->wire_left_.empty()) return self->on_written(ec);
                             self->write_part();
                           });
}

void Session::on_written(const beast::error_code& ec) {
  if (phase_ != Phase::writing) return;
  // The serializer refers to response_, and both views point into what body_owner_ holds, so the
  // owner goes last.
  serializer_.reset();
  wire_left_ = {};
  response_.reset();
  body_owner_.reset();
  stream_.expires_never();
  if (ec) return close();
  // A stop may have arrived during the write, so the flag is read again even when the answer
  // promised to keep the connection.
  if (!keep_after_write_ || stopping_) return linger();
  wait_for_request();
}

void Session::linger() {
  enter(Phase::closing);
  beast::error_code ignored;
  // Closing only the sending side tells the peer that the answer is complete while its remaining
  // bytes can still be received.
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream_.expires_after(kLinger);  // one deadline for the whole of it
  discard();
}

void Session::discard() {
  // The bytes are never committed to the buffer, so each round reuses the same space and nothing
  // piles up.
  stream_.async_read_some(buffer_.prepare(kDiscard), [self = shared_from_this()](const beast::error_code& ec, std::size_t) {
    if (self->phase_ != Phase::closing) return;
    // The peer's end of stream and the expired deadline both arrive as errors, and either one ends
    // the loop.
    ec ? self->close() : self->discard();
  });
}

void Session::close() {
  // Makes a repeated close harmless, and leaves a connection alone that take_over has already
  // given away with its stream.
  if (phase_ == Phase::closed) return;
  enter(Phase::closed);
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream_.close();
}

}  // namespace quillary::net
