#pragma once
// The viewers on this node of a room whose host is on another node. The home decides who is
// admitted and sends each viewer what is its own; the room's broadcasts arrive here once and go
// to every admitted viewer of this node, which keeps its own place in the frames and its pace.
// Not thread-safe: `Relay` calls it under its lock.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "relay/limits.hpp"
#include "relay/peer.hpp"
#include "relay/room.hpp"

namespace quillary::relay {

class Audience {
 public:
  Audience(std::string room_id, std::string code, std::string home, Clock::time_point now)
      : room_id_(std::move(room_id)), code_(std::move(code)), home_(std::move(home)), since_(now) {}

  const std::string& room_id() const { return room_id_; }
  const std::string& code() const { return code_; }
  const std::string& home() const { return home_; }
  Clock::time_point since() const { return since_; }
  bool empty() const { return viewers_.empty(); }

  void add(const std::string& viewer_id, std::shared_ptr<Peer> peer, Clock::time_point now) {
    viewers_.try_emplace(viewer_id, Viewer{std::move(peer), now});
  }
  void remove(const std::string& viewer_id) { viewers_.erase(viewer_id); }
  // The viewer asked for a full scene: it waits for the start of the next frame.
  void resync(const std::string& viewer_id);

  // From the home: to every admitted viewer, or to one.
  void broadcast_text(const std::shared_ptr<const std::string>& message);
  void frame(const std::shared_ptr<const std::string>& chunk, const RelayLimits& limits);
  void to_viewer(const std::string& viewer_id, std::string_view message);
  void close_viewer(const std::string& viewer_id, std::string_view code_and_reason);
  // The home is gone: so is the show.
  void end(std::string_view reason);
  // Viewers the home has not greeted within `wait` (it did not hear of them) try again later.
  void expire_ungreeted(Clock::time_point now, Clock::duration wait);

 private:
  struct Viewer {
    std::shared_ptr<Peer> peer;
    Clock::time_point opened;
    bool greeted = false;
    bool admitted = false;
    bool synced = false;
  };
  std::string room_id_, code_, home_;
  Clock::time_point since_;
  std::map<std::string, Viewer, std::less<>> viewers_;
};

// A viewer on another node as the room on its home sees it: what is its own goes to its node.
class RemotePeer : public Peer {
 public:
  using Publish = std::function<void(const std::string& subject, std::string_view data)>;
  RemotePeer(std::string node, std::string subject, Publish publish)
      : node_(std::move(node)), subject_(std::move(subject)), publish_(std::move(publish)) {}

  const std::string& node() const { return node_; }
  void send_text(std::shared_ptr<const std::string> message) override { publish_(subject_ + ".text", *message); }
  void send_binary(std::shared_ptr<const std::string>) override {}  // frames go to its node once for all
  void close(CloseCode code, std::string reason) override {
    publish_(subject_ + ".close", std::to_string(static_cast<unsigned>(code)) + " " + reason);
  }
  std::size_t buffered() const override { return 0; }
  bool remote() const override { return true; }

 private:
  std::string node_, subject_;
  Publish publish_;
};

}  // namespace quillary::relay
