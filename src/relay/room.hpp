#pragma once
// One room: its host, its viewers and the state the host sets. The room forwards what the
// protocol says and enforces what the host asked for (size, lock, pause) on the service's side
// too. It never holds a key: frames, key boxes and join proofs pass through as they are.
// Not thread-safe: `Relay` calls it under its lock.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "relay/limits.hpp"
#include "relay/peer.hpp"
#include "relay/token_bucket.hpp"

namespace quillary::relay {

using Clock = std::chrono::steady_clock;

struct RoomIdentity {
  std::string id;
  std::string code;
  std::string owner_token;   // only on the node that made the room, to give to its owner
  std::string owner_digest;  // what the host's token is checked against
  std::string host_key;  // the host's public key, handed to viewers
  std::size_t max_viewers = 80;
};

class Room {
 public:
  Room(RoomIdentity identity, const RelayLimits& limits, Clock::time_point now);

  const RoomIdentity& identity() const { return identity_; }
  bool ended() const { return ended_; }
  bool hosted() const { return host_ != nullptr; }
  // Since when nobody hosts it (creation, or the host leaving).
  Clock::time_point unhosted_since() const { return unhosted_since_; }
  std::size_t admitted_count() const;
  std::size_t viewer_count() const { return viewers_.size(); }

  // Host. `hello` is the first message on the host's socket; false when it was refused (and closed).
  bool host_hello(const std::shared_ptr<Peer>& peer, const nlohmann::json& hello);
  void host_text(const nlohmann::json& message, Clock::time_point now);
  void host_binary(std::string_view chunk);
  void host_left(const std::shared_ptr<Peer>& peer, Clock::time_point now);

  // Viewers: a new socket gets an id (unless its node chose one) and the room's public facts at
  // once; it asks to join next.
  std::string viewer_opened(const std::shared_ptr<Peer>& peer, Clock::time_point now, std::string id = {});
  void viewer_text(const std::string& viewer_id, const nlohmann::json& message, Clock::time_point now);
  void viewer_left(const std::string& viewer_id);
  // Lets go of every viewer whose peer `gone` names (their node stopped answering).
  void viewers_gone(const std::function<bool(const Peer&)>& gone);

  // Where broadcasts to remote viewers go (once for all of them); unset, every viewer is local.
  using Fanout = std::function<void(bool binary, const std::shared_ptr<const std::string>& message)>;
  void set_fanout(Fanout fanout) { fanout_ = std::move(fanout); }

  // Ends the room: every viewer is told, the host too when it did not end it itself.
  void end(std::string_view reason);

 private:
  struct Viewer {
    std::shared_ptr<Peer> peer;
    bool requested = false;
    bool admitted = false;
    bool synced = false;  // receives frames from the start of the next one
    TokenBucket comments;
  };

  void accept_batch(const nlohmann::json& entries);
  void set_flag(const std::string& type, const nlohmann::json& value);
  void host_comment(const nlohmann::json& message);
  void viewer_join(const std::string& viewer_id, Viewer& viewer, const nlohmann::json& message);
  void viewer_comment(Viewer& viewer, const nlohmann::json& message, Clock::time_point now);
  void broadcast_comment(nlohmann::json comment);
  // To the host (texts) and every admitted viewer.
  void broadcast(bool binary, const std::shared_ptr<const std::string>& message);
  void announce();
  void to_host(const nlohmann::json& message);
  void refuse(Viewer& viewer, CloseCode code, std::string reason);
  nlohmann::json state() const;

  RoomIdentity identity_;
  const RelayLimits& limits_;
  std::shared_ptr<Peer> host_;
  Fanout fanout_;
  std::map<std::string, Viewer> viewers_;
  bool paused_ = false, free_view_ = false, locked_ = false, ended_ = false;
  std::uint64_t comment_seq_ = 0;
  Clock::time_point unhosted_since_;
  Clock::time_point last_refresh_{};
};

// The texts sent back for messages the service refuses without closing.
void send_error(Peer& peer, std::string_view message);

}  // namespace quillary::relay
