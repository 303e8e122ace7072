#include "relay/relay.hpp"

#include <nlohmann/json.hpp>

#include "relay/ids.hpp"
#include "relay/text_limits.hpp"

namespace quillary::relay {

using nlohmann::json;

namespace {
constexpr int kProtocol = 2;
constexpr std::size_t kKeyCharacters = 2048;
}  // namespace

std::expected<CreatedRoom, Refusal> Relay::create(std::string_view body, const std::string& address, Clock::time_point now) {
  const json request = json::parse(body, nullptr, false);
  if (!request.is_object()) return std::unexpected(Refusal{400, "The request is not a JSON object"});
  const auto key = request.find("publicKey");
  if (key == request.end() || !key->is_string() || !is_base64url(key->get_ref<const std::string&>(), kKeyCharacters))
    return std::unexpected(Refusal{400, "Invalid public key"});
  if (request.value("protocol", json()) != json(kProtocol)) return std::unexpected(Refusal{400, "Unsupported protocol"});
  std::size_t size = limits_.default_room_size;
  if (const auto asked = request.find("maxViewers"); asked != request.end()) {
    if (!asked->is_number()) return std::unexpected(Refusal{400, "Invalid room size"});
    const double n = asked->get<double>();
    if (!(n >= 1)) return std::unexpected(Refusal{400, "Invalid room size"});
    size = n >= static_cast<double>(limits_.max_room_size) ? limits_.max_room_size : static_cast<std::size_t>(n);
  }

  std::lock_guard lock(mutex_);
  auto bucket = creators_.try_emplace(address, limits_.create_rate, limits_.create_burst, now).first;
  if (!bucket->second.take(now)) return std::unexpected(Refusal{429, "Too many rooms; try again later"});
  if (rooms_.size() >= limits_.max_rooms) return std::unexpected(Refusal{503, "The service is full; try again later"});
  RoomIdentity identity{random_uuid(), random_code(), random_token(32), key->get<std::string>(), size};
  while (codes_.contains(identity.code)) identity.code = random_code();
  CreatedRoom created{identity.id, identity.owner_token, identity.code, size};
  codes_.emplace(identity.code, identity.id);
  auto room = std::make_shared<Room>(std::move(identity), limits_, now);
  rooms_.emplace(created.room_id, std::move(room));
  return created;
}

std::shared_ptr<Room> Relay::find_locked(std::string_view id) const {
  auto it = rooms_.find(id);
  return it == rooms_.end() ? nullptr : it->second;
}

void Relay::remove_locked(const Room& room) {
  codes_.erase(room.identity().code);
  rooms_.erase(room.identity().id);
}

std::shared_ptr<Link> Relay::open(Role role, std::string_view name, std::shared_ptr<Peer> peer, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Room> room;
  if (role == Role::host) {
    room = find_locked(name);
  } else if (auto code = codes_.find(normal_code(name)); code != codes_.end()) {
    room = find_locked(code->second);
  }
  if (!room || room->ended()) {
    peer->close(CloseCode::no_room, "No such show; it may have ended");
    return nullptr;
  }
  auto link = std::make_shared<Link>(*this, role, room, peer, now);
  if (role == Role::viewer) link->viewer_id_ = room->viewer_opened(peer, now);
  return link;
}

void Relay::sweep(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  for (auto it = rooms_.begin(); it != rooms_.end();) {
    Room& room = *it->second;
    const bool stale = !room.hosted() && now - room.unhosted_since() > limits_.unhosted_time;
    if (stale) room.end("The show has ended");
    if (room.ended()) {
      codes_.erase(room.identity().code);
      it = rooms_.erase(it);
    } else {
      ++it;
    }
  }
  // A full bucket says nothing a fresh one would not.
  std::erase_if(creators_, [&](auto& entry) {
    TokenBucket probe = entry.second;
    for (int i = 0; i < static_cast<int>(limits_.create_burst); ++i)
      if (!probe.take(now)) return false;
    return true;
  });
}

std::size_t Relay::room_count() const {
  std::lock_guard lock(mutex_);
  return rooms_.size();
}

Link::Link(Relay& relay, Relay::Role role, std::shared_ptr<Room> room, std::shared_ptr<Peer> peer, Clock::time_point now)
    : relay_(relay),
      role_(role),
      room_(std::move(room)),
      peer_(std::move(peer)),
      messages_(role == Relay::Role::host ? relay.limits_.host_rate : relay.limits_.viewer_rate,
                role == Relay::Role::host ? relay.limits_.host_burst : relay.limits_.viewer_burst, now) {}

bool Link::within_rate(Clock::time_point now) {
  if (messages_.take(now)) return true;
  gone_ = true;
  peer_->close(CloseCode::flood, "Too many messages");
  return false;
}

void Link::text(std::string_view data, Clock::time_point now) {
  std::lock_guard lock(relay_.mutex_);
  if (gone_ || room_->ended() || !within_rate(now)) return;
  if (data.size() > relay_.limits_.text_bytes) {
    gone_ = true;
    return peer_->close(CloseCode::too_big, "Message too large");
  }
  const json message = json::parse(data, nullptr, false);
  if (!message.is_object() || !message.contains("type") || !message["type"].is_string())
    return send_error(*peer_, "Expected a JSON object with a type");
  try {
    if (role_ == Relay::Role::viewer) return room_->viewer_text(viewer_id_, message, now);
    if (!hosting_) {
      hosting_ = room_->host_hello(peer_, message);
      gone_ = !hosting_;
      return;
    }
    room_->host_text(message, now);
  } catch (const json::exception&) {
    // A value of an unexpected kind somewhere in the message: refused like any malformed one.
    send_error(*peer_, "Invalid message");
  }
  if (room_->ended()) relay_.remove_locked(*room_);
}

void Link::binary(std::string_view data, Clock::time_point now) {
  std::lock_guard lock(relay_.mutex_);
  if (gone_ || room_->ended() || !within_rate(now)) return;
  if (role_ != Relay::Role::host || !hosting_) {
    gone_ = true;
    return peer_->close(CloseCode::unsupported, "Only the host sends frames");
  }
  room_->host_binary(data);
}

void Link::closed(Clock::time_point now) {
  std::lock_guard lock(relay_.mutex_);
  if (role_ == Relay::Role::viewer) {
    room_->viewer_left(viewer_id_);
  } else if (hosting_) {
    room_->host_left(peer_, now);
    if (room_->ended()) relay_.remove_locked(*room_);
  }
  hosting_ = false;
  gone_ = true;
}

}  // namespace quillary::relay
