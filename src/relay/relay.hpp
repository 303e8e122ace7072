#pragma once
// Every room of this process, and the one lock they are changed under. Sockets reach it through
// `Link`s; the HTTP side asks it to create rooms.
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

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

class Relay {
 public:
  explicit Relay(RelayLimits limits = {}) : limits_(limits) {}

  const RelayLimits& limits() const { return limits_; }

  // The body of a room creation request, from the client at `address`.
  std::expected<CreatedRoom, Refusal> create(std::string_view body, const std::string& address, Clock::time_point now = Clock::now());

  enum class Role { host, viewer };
  // A socket that was opened for a room (the host names the room id, viewers the code). The link
  // takes every message of that socket; an unknown room closes the socket at once.
  std::shared_ptr<Link> open(Role role, std::string_view room, std::shared_ptr<Peer> peer, Clock::time_point now = Clock::now());

  // Removes rooms that nobody has hosted for too long, and forgets old creation counters.
  void sweep(Clock::time_point now = Clock::now());
  std::size_t room_count() const;

 private:
  friend class Link;
  std::shared_ptr<Room> find_locked(std::string_view id) const;
  void remove_locked(const Room& room);

  const RelayLimits limits_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Room>, std::less<>> rooms_;  // by id
  std::map<std::string, std::string, std::less<>> codes_;            // code → id
  std::map<std::string, TokenBucket, std::less<>> creators_;         // address → rooms it may create
};

// One socket's side of a room: checks size, rate and shape of what arrives, then hands it on.
class Link {
 public:
  Link(Relay& relay, Relay::Role role, std::shared_ptr<Room> room, std::shared_ptr<Peer> peer, Clock::time_point now);

  void text(std::string_view data, Clock::time_point now = Clock::now());
  void binary(std::string_view data, Clock::time_point now = Clock::now());
  void closed(Clock::time_point now = Clock::now());
  // True when the socket should still say who it is (the host's first message).
  bool awaiting_hello() const { return role_ == Relay::Role::host && !hosting_; }

 private:
  friend class Relay;
  bool within_rate(Clock::time_point now);

  Relay& relay_;
  const Relay::Role role_;
  std::shared_ptr<Room> room_;
  std::shared_ptr<Peer> peer_;
  std::string viewer_id_;
  bool hosting_ = false;
  bool gone_ = false;
  TokenBucket messages_;
};

}  // namespace quillary::relay
