#pragma once
// Every room of this process, and the one lock they are changed under. Sockets reach it through
// `Link`s; the HTTP side asks it to create rooms. Without a cluster every room lives here; with
// one, a room lives on the node its host is on and the others reach it through the cluster.
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "relay/limits.hpp"
#include "relay/room.hpp"
#include "relay/token_bucket.hpp"

namespace quillary::relay {

struct Refusal {
  int status;  // HTTP status
  std::string message;
};

struct CreatedRoom {
  std::string room_id, owner_token, code;
  std::size_t max_viewers;
};

class Link;
class Cluster;
class Audience;

class Relay {
 public:
  explicit Relay(RelayLimits limits = {}, Cluster* cluster = nullptr);

  const RelayLimits& limits() const { return limits_; }

  // The body of a room creation request, from the client at `address`.
  std::expected<CreatedRoom, Refusal> create(std::string_view body, const std::string& address, Clock::time_point now = Clock::now());

  enum class Role { host, viewer };
  // A socket that was opened for a room (the host names the room id, viewers the code). The link
  // takes every message of that socket; an unknown room closes the socket at once.
  std::shared_ptr<Link> open(Role role, std::string_view room, std::shared_ptr<Peer> peer, Clock::time_point now = Clock::now());

  // Removes rooms that nobody has hosted for too long, and forgets old creation counters. With a
  // cluster (called every second): says this node is alive, lets go of viewers on quiet nodes and
  // of rooms whose home went quiet, and renews the records of the rooms hosted here.
  void sweep(Clock::time_point now = Clock::now());
  std::size_t room_count() const;

 private:
  friend class Link;
  std::shared_ptr<Room> find_locked(std::string_view id) const;
  void remove_locked(const Room& room);

  // The cluster's side.
  void load_room(std::string_view id);
  bool hosted_here(std::string_view code) const;
  std::shared_ptr<Link> open_remote_viewer(std::string_view code, std::shared_ptr<Peer> peer, Clock::time_point now);
  // Makes this node the room's home; false (and the socket closed) when another node is.
  bool claim_home(const Room& room, Peer& peer);
  void homed_locked(Room& room);
  void on_cluster(std::string_view subject, std::string_view data);
  void on_home_message(std::string_view room_id, std::string_view op, std::string_view node, std::string_view viewer,
                       std::string_view data, Clock::time_point now);
  void on_room_message(std::string_view room_id, std::string_view subject_rest, std::string_view data);
  bool quiet(const std::string& node, Clock::time_point now) const;

  const RelayLimits limits_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Room>, std::less<>> rooms_;  // by id
  std::map<std::string, std::string, std::less<>> codes_;            // code → id
  std::map<std::string, TokenBucket, std::less<>> creators_;         // address → rooms it may create

  Cluster* const cluster_;
  std::set<std::string, std::less<>> homes_;                            // rooms this node is home to
  std::map<std::string, std::shared_ptr<Audience>, std::less<>> audiences_;  // by room id
  std::map<std::string, std::string, std::less<>> audience_codes_;      // code → room id
  std::map<std::string, Clock::time_point, std::less<>> nodes_seen_;    // node → last heard
  std::vector<RoomIdentity> forget_;                                    // ended here, records to remove
  Clock::time_point renewed_{};
};

// One socket's side of a room: checks size, rate and shape of what arrives, then hands it on.
class Link {
 public:
  Link(Relay& relay, Relay::Role role, std::shared_ptr<Room> room, std::shared_ptr<Peer> peer, Clock::time_point now);
  // A viewer of a room hosted on another node.
  Link(Relay& relay, std::shared_ptr<Audience> audience, std::string viewer_id, std::shared_ptr<Peer> peer, Clock::time_point now);

  void text(std::string_view data, Clock::time_point now = Clock::now());
  void binary(std::string_view data, Clock::time_point now = Clock::now());
  void closed(Clock::time_point now = Clock::now());
  // True when the socket should still say who it is (the host's first message).
  bool awaiting_hello() const { return role_ == Relay::Role::host && !hosting_; }

 private:
  friend class Relay;
  bool within_rate(Clock::time_point now);
  void remote_text(std::string_view data, const nlohmann::json& message);

  Relay& relay_;
  const Relay::Role role_;
  std::shared_ptr<Room> room_;
  std::shared_ptr<Audience> audience_;  // instead of the room, when it lives on another node
  std::shared_ptr<Peer> peer_;
  std::string viewer_id_;
  bool hosting_ = false;
  bool claimed_ = false;  // this socket made this node the room's home
  bool gone_ = false;
  TokenBucket messages_;
};

}  // namespace quillary::relay
