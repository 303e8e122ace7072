#pragma once
// One WebSocket connection on Beast: accepts the upgrade, reads messages one at a time into its
// `Link`, and writes what the rooms send in order, counting the bytes still waiting.
#include <atomic>
#include <deque>
#include <memory>
#include <string>

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "net/exchange.hpp"
#include "relay/peer.hpp"
#include "relay/relay.hpp"

namespace quillary::relay {

class WsPeer : public Peer, public std::enable_shared_from_this<WsPeer> {
 public:
  WsPeer(boost::beast::tcp_stream stream, Relay& relay, Relay::Role role, std::string room);

  // Completes the handshake for `request`, then opens the link and starts reading.
  void start(net::Request request);

  void send_text(std::shared_ptr<const std::string> message) override;
  void send_binary(std::shared_ptr<const std::string> message) override;
  void close(CloseCode code, std::string reason) override;
  std::size_t buffered() const override { return buffered_.load(); }

  static std::size_t open_count() { return open_.load(); }

 private:
  struct Outgoing {
    std::shared_ptr<const std::string> data;
    bool binary;
  };
  void on_accept(const boost::system::error_code& ec);
  void read();
  void on_read(const boost::system::error_code& ec, std::size_t bytes);
  void enqueue(Outgoing item);
  void write_next();
  void finish();

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  boost::asio::steady_timer hello_timer_;
  Relay& relay_;
  Relay::Role role_;
  std::string room_;
  std::shared_ptr<Link> link_;
  // On the strand only.
  std::deque<Outgoing> queue_;
  bool writing_ = false, closing_ = false, finished_ = false, accepted_ = false;
  std::optional<std::pair<CloseCode, std::string>> close_after_;
  std::atomic<std::size_t> buffered_{0};
  static inline std::atomic<std::size_t> open_{0};
};

}  // namespace quillary::relay
