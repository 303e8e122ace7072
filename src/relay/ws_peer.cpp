/*
 * Carries one WebSocket connection from handshake to teardown. After the handshake a read loop
 * hands each message to the link, one read at a time. Outgoing messages and close requests are
 * posted to the stream's executor, where the queue and its flags are changed without a lock; only
 * the byte count and the open count are atomic. One write runs at a time, and its handler starts
 * the next. Pending handlers hold a shared pointer to the peer, so start() needs it to be owned by
 * one already.
 */
#include "relay/ws_peer.hpp"

#include <algorithm>

#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

namespace quillary::relay {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

WsPeer::WsPeer(beast::tcp_stream stream, Relay& relay, Relay::Role role, std::string room)
    : ws_(std::move(stream)), hello_timer_(ws_.get_executor()), relay_(relay), role_(role), room_(std::move(room)) {}

void WsPeer::start(net::Request request) {
  auto self = shared_from_this();
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  // The stream has one cap for both message kinds, so the larger limit is set here. A longer
  // message fails the read and ends in finish().
  ws_.read_message_max(std::max(relay_.limits().text_bytes, relay_.limits().chunk_bytes));
  ws_.auto_fragment(false);
  auto held = std::make_shared<net::Request>(std::move(request));
  ws_.async_accept(*held, [self, held](const beast::error_code& ec) { self->on_accept(ec); });
}

void WsPeer::on_accept(const beast::error_code& ec) {
  if (ec) return finish();
  // Set before the link opens: close() sends a close frame only once this is true, and finish()
  // lowers the open count only if it was raised here.
  accepted_ = true;
  open_ += 1;
  link_ = relay_.open(role_, room_, shared_from_this());
  if (!link_) return read();  // the refusal is on its way; read until the close completes
  if (link_->awaiting_hello()) {
    hello_timer_.expires_after(relay_.limits().hello_time);
    hello_timer_.async_wait([self = shared_from_this()](const beast::error_code& ec) {
      if (!ec && self->link_ && self->link_->awaiting_hello()) self->close(CloseCode::not_owner, "No host message");
    });
  }
  read();
}

void WsPeer::read() {
  ws_.async_read(buffer_, [self = shared_from_this()](const beast::error_code& ec, std::size_t bytes) { self->on_read(ec, bytes); });
}

void WsPeer::on_read(const beast::error_code& ec, std::size_t) {
  if (ec) return finish();
  const std::string data = beast::buffers_to_string(buffer_.data());
  // Without this the next message would be appended to the one just handled.
  buffer_.consume(buffer_.size());
  // Messages arriving after a close was requested are dropped, but reading goes on so that the
  // other side's close frame is received.
  if (link_ && !closing_) ws_.got_text() ? link_->text(data) : link_->binary(data);
  read();
}

void WsPeer::send_text(std::shared_ptr<const std::string> message) {
  asio::post(ws_.get_executor(), [self = shared_from_this(), message = std::move(message)]() mutable {
    self->enqueue({std::move(message), false});
  });
}

void WsPeer::send_binary(std::shared_ptr<const std::string> message) {
  buffered_ += message->size();  // counted at once, so that a burst of chunks sees its own weight
  asio::post(ws_.get_executor(), [self = shared_from_this(), message = std::move(message)]() mutable {
    self->enqueue({std::move(message), true});
  });
}

void WsPeer::enqueue(Outgoing item) {
  // Binary bytes were already counted in send_binary(), text only here, so the early return below
  // can subtract either kind.
  if (!item.binary) buffered_ += item.data->size();
  if (closing_ || finished_) {
    buffered_ -= item.data->size();
    return;
  }
  queue_.push_back(std::move(item));
  if (!writing_) write_next();
}

void WsPeer::write_next() {
  if (queue_.empty() || finished_) {
    writing_ = false;
    // A requested close waits until the queue has drained, so messages accepted before it still go
    // out first.
    if (close_after_ && !finished_) {
      auto [code, reason] = *close_after_;
      close_after_.reset();
      writing_ = true;
      websocket::close_reason why;
      why.code = static_cast<std::uint16_t>(code);
      why.reason = reason;
      ws_.async_close(why,
                      [self = shared_from_this()](const beast::error_code&) { self->writing_ = false; });
    }
    return;
  }
  writing_ = true;
  // The buffer passed to the write doesn't own its bytes; the entry stays at the front until the
  // handler has run.
  const Outgoing& next = queue_.front();
  ws_.binary(next.binary);
  ws_.async_write(asio::buffer(*next.data), [self = shared_from_this()](const beast::error_code& ec, std::size_t) {
    self->buffered_ -= self->queue_.front().data->size();
    self->queue_.pop_front();
    if (ec) {
      self->writing_ = false;
      return self->finish();
    }
    self->write_next();
  });
}

void WsPeer::close(CloseCode code, std::string reason) {
  asio::post(ws_.get_executor(), [self = shared_from_this(), code, reason = std::move(reason)]() mutable {
    if (self->closing_ || self->finished_) return;
    self->closing_ = true;
    if (code == CloseCode::too_slow) {
      // What a slow reader has not taken is dropped, not delivered late.
      while (self->queue_.size() > (self->writing_ ? 1u : 0u)) {
        self->buffered_ -= self->queue_.back().data->size();
        self->queue_.pop_back();
      }
    }
    if (!self->accepted_) return;
    self->close_after_ = {code, std::move(reason)};
    if (!self->writing_) self->write_next();
  });
}

void WsPeer::finish() {
  // A failed read and a failed write can both lead here, and the teardown must run once.
  if (finished_) return;
  finished_ = true;
  hello_timer_.cancel();
  if (accepted_) open_ -= 1;
  if (link_) link_->closed();
  link_.reset();
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().close(ignored);
  while (!queue_.empty() && !writing_) {
    buffered_ -= queue_.front().data->size();
    queue_.pop_front();
  }
}

}  // namespace quillary::relay
