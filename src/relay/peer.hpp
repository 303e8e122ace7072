#pragma once
// One WebSocket as the rooms see it. Every call returns at once and may come from any thread;
// the connection writes in order on its own strand.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quillary::relay {

// Close codes the viewer page and the desktop read.
enum class CloseCode : std::uint16_t {
  normal = 1000,
  unsupported = 1003,
  too_big = 1009,
  ended = 4000,
  rejected = 4001,
  locked = 4002,
  not_owner = 4003,
  no_room = 4004,
  full = 4005,
  not_live = 4006,
  too_slow = 4008,
  flood = 4009,
  bad_request = 4010,
};

class Peer {
 public:
  virtual ~Peer() = default;
  virtual void send_text(std::shared_ptr<const std::string> message) = 0;
  virtual void send_binary(std::shared_ptr<const std::string> message) = 0;
  // Sends the close frame after what is queued; the connection's end is reported as usual.
  virtual void close(CloseCode code, std::string reason) = 0;
  // Bytes queued and not yet written.
  virtual std::size_t buffered() const = 0;
  // A viewer on another relay node: the room reaches it through its node's share of the room's
  // broadcasts (state, comments, frames), and only what is its own through this peer.
  virtual bool remote() const { return false; }
};

}  // namespace quillary::relay
