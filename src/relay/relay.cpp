/*
 * Keeps the rooms of this process and, with a cluster, serves viewers whose host is connected to
 * another node. A Link stands for one socket and passes its messages to a Room here or, through an
 * Audience, to the room's home node as "q.home." messages. The home applies those to its Room
 * through a RemotePeer, and the replies and broadcasts come back as "q.room." messages. One mutex
 * guards the maps and the calls into rooms and audiences; functions ending in _locked expect it
 * held, while cluster lookups, claims and record writes are made with it free.
 */
#include "relay/relay.hpp"

#include <nlohmann/json.hpp>

#include "relay/audience.hpp"
#include "relay/cluster.hpp"
#include "relay/ids.hpp"
#include "relay/text_limits.hpp"

namespace quillary::relay {

using nlohmann::json;

namespace {
constexpr int kProtocol = 2;
constexpr std::size_t kKeyCharacters = 2048;
// A node not heard of for this long is taken for gone, with its viewers or its rooms.
constexpr auto kQuiet = std::chrono::seconds(4);
// The home renews its rooms' records this often; they expire after the unhosted time.
constexpr auto kRenewal = std::chrono::seconds(15);
// A viewer's node waits this long for the home to greet a new viewer.
constexpr auto kGreeting = std::chrono::seconds(5);

// Keeps empty parts and returns at least one: "a..b" gives "a", "" and "b". The parts are views
// into the text.
std::vector<std::string_view> split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto end = text.find(by, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string str(std::string_view text) { return std::string(text); }
}  // namespace

Relay::Relay(RelayLimits limits, Cluster* cluster) : limits_(limits), cluster_(cluster) {
  if (!cluster_) return;
  // The handler is set before the first subscription, so no message can arrive without one.
  cluster_->on_message([this](std::string_view subject, std::string_view data) { on_cluster(subject, data); });
  cluster_->subscribe("q.alive.*");
}

// Checks the request before taking the lock or a token, so a malformed request does not count
// against its address. The room enters the local maps first and the cluster second.
std::expected<CreatedRoom, Refusal> Relay::create(std::string_view body, const std::string& address, Clock::time_point now) {
  // With exceptions off, bad JSON yields a discarded value, which is not an object and is refused
  // by the next check.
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
    // The comparison is made in floating point, because converting a double too large for size_t
    // is undefined. With a limit of 500, 1e30 gives 500 and 12.9 gives 12.
    size = n >= static_cast<double>(limits_.max_room_size) ? limits_.max_room_size : static_cast<std::size_t>(n);
  }

  std::unique_lock lock(mutex_);
  auto bucket = creators_.try_emplace(address, limits_.create_rate, limits_.create_burst, now).first;
  if (!bucket->second.take(now)) return std::unexpected(Refusal{429, "Too many rooms; try again later"});
  if (rooms_.size() >= limits_.max_rooms) return std::unexpected(Refusal{503, "The service is full; try again later"});
  RoomIdentity identity{random_uuid(), random_code(), random_token(32), {}, key->get<std::string>(), size};
  // The digest depends on the token made in the line above, so it is filled in afterwards.
  identity.owner_digest = secret_digest(identity.owner_token);
  while (codes_.contains(identity.code)) identity.code = random_code();
  CreatedRoom created{identity.id, identity.owner_token, identity.code, size};
  codes_.emplace(identity.code, identity.id);
  auto room = std::make_shared<Room>(identity, limits_, now);
  rooms_.emplace(created.room_id, std::move(room));
  if (cluster_) {
    // Any node may take the host and the viewers: the record goes to the cluster first.
    lock.unlock();
    // The room is already in both maps, so a failed write has to take out both entries again.
    if (!cluster_->put_room(identity)) {
      lock.lock();
      codes_.erase(identity.code);
      rooms_.erase(identity.id);
      return std::unexpected(Refusal{503, "The service cannot reach its other nodes; try again later"});
    }
  }
  return created;
}

std::shared_ptr<Room> Relay::find_locked(std::string_view id) const {
  auto it = rooms_.find(id);
  return it == rooms_.end() ? nullptr : it->second;
}

// The caller must hold its own shared_ptr to the room, since erasing the map entry could otherwise
// destroy it while its id is being read. The code is erased only if it still leads to this room.
// If this node was the home, the identity is queued for sweep, which clears the cluster's records
// without the lock.
void Relay::remove_locked(const Room& room) {
  if (auto code = codes_.find(room.identity().code); code != codes_.end() && code->second == room.identity().id) codes_.erase(code);
  if (homes_.erase(room.identity().id)) forget_.push_back(room.identity());
  rooms_.erase(room.identity().id);
}

// Hosts come with a room id, viewers with a code as typed. With a cluster, a host's room may have
// been created on another node and is loaded first, and a viewer whose room has no host here goes
// through the cluster. On failure the peer is already closed and the result is null.
std::shared_ptr<Link> Relay::open(Role role, std::string_view name, std::shared_ptr<Peer> peer, Clock::time_point now) {
  if (cluster_ && role == Role::host) load_room(name);
  if (cluster_ && role == Role::viewer && !hosted_here(name)) return open_remote_viewer(name, std::move(peer), now);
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

// Decides everything under the lock, collects the cluster work in local lists and does it after
// unlocking. It also sends this node's sign of life, so it has to run well within kQuiet: at one
// run a second, a few may be late before other nodes give this one up.
void Relay::sweep(Clock::time_point now) {
  std::vector<RoomIdentity> renew, forget;
  std::vector<std::string> unsubscribe;
  std::unique_lock lock(mutex_);
  std::vector<std::shared_ptr<Room>> ended;
  for (auto& [id, room] : rooms_) {
    const bool stale = !room->hosted() && now - room->unhosted_since() > limits_.unhosted_time;
    if (stale) room->end("The show has ended");
    if (room->ended()) ended.push_back(room);
  }
  // Removal waits until the loop over rooms_ is done, since erasing there would invalidate its
  // iterator. The list also keeps the rooms alive meanwhile.
  for (const auto& room : ended) remove_locked(*room);
  if (cluster_) {
    // Drops viewers whose node has gone silent, as no "left" message will come from it. The
    // remote() test has to come first, because the cast is valid only for a RemotePeer.
    for (auto& [id, room] : rooms_)
      room->viewers_gone([&](const Peer& peer) { return peer.remote() && quiet(static_cast<const RemotePeer&>(peer).node(), now); });
    for (auto it = audiences_.begin(); it != audiences_.end();) {
      Audience& audience = *it->second;
      // A home this node has not yet heard from counts as quiet, so a new audience gets kQuiet to
      // receive a first sign of life before it is ended.
      if (now - audience.since() > kQuiet && quiet(audience.home(), now)) audience.end("The show has ended");
      audience.expire_ungreeted(now, kGreeting);
      if (audience.empty()) {
        // The subject is built before the erase below frees the key.
        unsubscribe.push_back("q.room." + it->first + ".>");
        audience_codes_.erase(audience.code());
        it = audiences_.erase(it);
      } else {
        ++it;
      }
    }
    // With the default unhosted time of 60 seconds, a record is renewed about four times within
    // its life, so one missed renewal does not lose the room.
    if (now - renewed_ >= kRenewal) {
      renewed_ = now;
      for (const auto& id : homes_)
        if (auto room = find_locked(id)) renew.push_back(room->identity());
    }
    forget.swap(forget_);
  }
  // A full bucket says nothing a fresh one would not.
  std::erase_if(creators_, [&](auto& entry) {
    // Tests a copy, leaving the real bucket untouched: if the whole burst can be taken, the bucket
    // is full and can be dropped. At the default 0.5 a second, an emptied bucket of 20 is full
    // again after 40 seconds.
    TokenBucket probe = entry.second;
    for (int i = 0; i < static_cast<int>(limits_.create_burst); ++i)
      if (!probe.take(now)) return false;
    return true;
  });
  lock.unlock();
  if (!cluster_) return;
  cluster_->publish("q.alive." + cluster_->node(), "");
  for (const auto& room : renew) cluster_->renew(room);
  for (const auto& room : forget) {
    cluster_->unsubscribe("q.home." + room.id + ".>");
    cluster_->forget(room);
  }
  for (const auto& subject : unsubscribe) cluster_->unsubscribe(subject);
}

// A node never heard from counts as quiet as well. Call with the mutex held.
bool Relay::quiet(const std::string& node, Clock::time_point now) const {
  auto it = nodes_seen_.find(node);
  return it == nodes_seen_.end() || now - it->second > kQuiet;
}

void Relay::load_room(std::string_view id) {
  {
    std::lock_guard lock(mutex_);
    if (find_locked(id)) return;
  }
  auto identity = cluster_->room(id);
  if (!identity) return;
  std::lock_guard lock(mutex_);
  // Looked up again because the lock was free during the cluster call, and another thread may have
  // added the room by now.
  if (find_locked(id)) return;
  codes_.try_emplace(identity->code, identity->id);
  rooms_.emplace(identity->id, std::make_shared<Room>(std::move(*identity), limits_, Clock::now()));
}

// Also false for a room that is known here but has no host; its host may be on another node, and
// the cluster is asked for it.
bool Relay::hosted_here(std::string_view code) const {
  std::lock_guard lock(mutex_);
  auto it = codes_.find(normal_code(code));
  if (it == codes_.end()) return false;
  auto room = find_locked(it->second);
  return room && room->hosted();
}

// Joins a viewer to this node's Audience for the room, creating and subscribing it for the first
// viewer. Later viewers find the room id in audience_codes_ and skip the cluster lookups.
std::shared_ptr<Link> Relay::open_remote_viewer(std::string_view typed, std::shared_ptr<Peer> peer, Clock::time_point now) {
  const std::string code = normal_code(typed);
  std::string room_id, home;
  {
    std::lock_guard lock(mutex_);
    if (auto it = audience_codes_.find(code); it != audience_codes_.end()) room_id = it->second;
  }
  if (room_id.empty()) {
    auto id = code.empty() ? std::nullopt : cluster_->room_of_code(code);
    if (!id) {
      peer->close(CloseCode::no_room, "No such show; it may have ended");
      return nullptr;
    }
    auto where = cluster_->home(*id);
    // The caller has just found no host here, so a record naming this node means the host is still
    // on its way in.
    if (!where || *where == cluster_->node()) {
      // Created and not hosted yet, or its host is saying hello right now.
      peer->close(CloseCode::not_live, "The show has not started yet");
      return nullptr;
    }
    room_id = *id, home = *where;
  }
  std::lock_guard lock(mutex_);
  auto& audience = audiences_[room_id];
  if (!audience) {
    // The id came from audience_codes_, but a sweep removed the audience before the lock was taken
    // again. No home was looked up on that path, so the entry operator[] just made is removed and
    // the viewer is turned away.
    if (home.empty()) {  // swept meanwhile
      audiences_.erase(room_id);
      peer->close(CloseCode::not_live, "The show has not started yet");
      return nullptr;
    }
    audience = std::make_shared<Audience>(room_id, code, home, now);
    audience_codes_[code] = room_id;
    // Listening before the home hears of the viewer: nothing it sends back is missed.
    cluster_->subscribe("q.room." + room_id + ".>");
  }
  // Sixteen bytes give 32 hexadecimal digits. They contain no dot, so the id stays one part of a
  // subject.
  const std::string viewer_id = random_hex(16);
  auto link = std::make_shared<Link>(*this, audience, viewer_id, peer, now);
  audience->add(viewer_id, std::move(peer), now);
  // Sent once the viewer is in the audience, so the home's greeting finds it there.
  cluster_->publish("q.home." + room_id + ".open." + cluster_->node() + "." + viewer_id, "");
  return link;
}

// Called without the mutex, as the claim waits for the cluster. On success the room enters homes_,
// which lets it accept remote viewers and has sweep renew its record. On failure the subscription
// is undone and the peer closed.
bool Relay::claim_home(const Room& room, Peer& peer) {
  const std::string subject = "q.home." + room.identity().id + ".>";
  // Listening first: a viewer's node may find this node as the home at once.
  cluster_->subscribe(subject);
  if (cluster_->claim_home(room.identity().id)) {
    std::lock_guard lock(mutex_);
    homes_.insert(room.identity().id);
    return true;
  }
  cluster_->unsubscribe(subject);
  peer.close(CloseCode::not_owner, "The room already has its host");
  return false;
}

// From here on the room's broadcasts are also published once for the other nodes, where each
// Audience spreads them to its own viewers. The function captures the subject prefix by value and
// not the room.
void Relay::homed_locked(Room& room) {
  const std::string prefix = "q.room." + room.identity().id;
  room.set_fanout([cluster = cluster_, prefix](bool binary, const std::shared_ptr<const std::string>& message) {
    cluster->publish(prefix + (binary ? ".frame" : ".text"), *message);
  });
}

// Sorts messages by subject: "q.alive.<node>", "q.home.<room>.<op>.<node>.<viewer>" and
// "q.room.<room>.<rest>". The home form must have exactly six parts, so a node name containing a
// dot would not get through. Other shapes are ignored.
void Relay::on_cluster(std::string_view subject, std::string_view data) {
  const auto parts = split(subject, '.');
  if (parts.size() < 3 || parts[0] != "q") return;
  const auto now = Clock::now();
  if (parts[1] == "alive") {
    std::lock_guard lock(mutex_);
    nodes_seen_[str(parts[2])] = now;
  } else if (parts[1] == "home" && parts.size() == 6) {
    on_home_message(parts[2], parts[3], parts[4], parts[5], data, now);
  } else if (parts[1] == "room" && parts.size() >= 4) {
    // Passes on what follows the room id and its dot: "q.room.R.v.N.V.text" leaves "v.N.V.text".
    on_room_message(parts[2], subject.substr(parts[2].data() + parts[2].size() + 1 - subject.data()), data);
  }
}

// Runs on the home node for what other nodes report about their viewers: one opened, sent text or
// left. Such a message counts as a sign of life from its node too.
void Relay::on_home_message(std::string_view room_id, std::string_view op, std::string_view node, std::string_view viewer,
                            std::string_view data, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  nodes_seen_[str(node)] = now;
  const auto room = find_locked(room_id);
  const std::string to_viewer = "q.room." + str(room_id) + ".v." + str(node) + "." + str(viewer);
  // Made afresh for each message, because it holds just the address for replies. The room tells
  // viewers apart by id, not by this object.
  auto peer = std::make_shared<RemotePeer>(str(node), to_viewer, [cluster = cluster_](const std::string& subject, std::string_view message) {
    cluster->publish(subject, message);
  });
  if (op == "open") {
    // Knowing the room is not enough: it may be loaded here while another node is its home, hence
    // the look into homes_.
    if (!room || room->ended() || !homes_.contains(room_id)) return peer->close(CloseCode::no_room, "No such show; it may have ended");
    room->viewer_opened(peer, now, str(viewer));
  } else if (room && op == "text") {
    const json message = json::parse(data, nullptr, false);
    if (!message.is_object()) return;
    try {
      room->viewer_text(str(viewer), message, now);
    } catch (const json::exception&) {
      send_error(*peer, "Invalid message");
    }
  } else if (room && op == "left") {
    room->viewer_left(str(viewer));
  }
}

// Runs on a viewer's node. Frames and broadcast text go to the whole audience from one shared
// copy. Messages for a single viewer name its node, and the other nodes drop them.
void Relay::on_room_message(std::string_view room_id, std::string_view rest, std::string_view data) {
  std::lock_guard lock(mutex_);
  auto it = audiences_.find(room_id);
  if (it == audiences_.end()) return;
  Audience& audience = *it->second;
  if (rest == "frame") return audience.frame(std::make_shared<const std::string>(data), limits_);
  if (rest == "text") return audience.broadcast_text(std::make_shared<const std::string>(data));
  const auto parts = split(rest, '.');  // v.<node>.<viewer>.<text|close>
  if (parts.size() != 4 || parts[0] != "v" || parts[1] != cluster_->node()) return;
  if (parts[3] == "text") audience.to_viewer(str(parts[2]), data);
  if (parts[3] == "close") audience.close_viewer(str(parts[2]), data);
}

std::size_t Relay::room_count() const {
  std::lock_guard lock(mutex_);
  return rooms_.size();
}

// For a viewer of a room hosted elsewhere: audience_ is set and room_ stays null, which is how the
// methods below tell the two kinds apart. The rate is charged here, before anything is forwarded.
Link::Link(Relay& relay, std::shared_ptr<Audience> audience, std::string viewer_id, std::shared_ptr<Peer> peer, Clock::time_point now)
    : relay_(relay),
      role_(Relay::Role::viewer),
      audience_(std::move(audience)),
      peer_(std::move(peer)),
      viewer_id_(std::move(viewer_id)),
      messages_(relay.limits_.viewer_rate, relay.limits_.viewer_burst, now) {}

// For hosts and for viewers of a room on this node. A viewer's id is still empty here; Relay::open
// fills it in once the room has given one.
Link::Link(Relay& relay, Relay::Role role, std::shared_ptr<Room> room, std::shared_ptr<Peer> peer, Clock::time_point now)
    : relay_(relay),
      role_(role),
      room_(std::move(room)),
      peer_(std::move(peer)),
      messages_(role == Relay::Role::host ? relay.limits_.host_rate : relay.limits_.viewer_rate,
                role == Relay::Role::host ? relay.limits_.host_burst : relay.limits_.viewer_burst, now) {}

// Spends one token per call, with the mutex held. A flooding peer is closed and marked gone, so
// whatever it still sends is dropped.
bool Link::within_rate(Clock::time_point now) {
  if (messages_.take(now)) return true;
  gone_ = true;
  peer_->close(CloseCode::flood, "Too many messages");
  return false;
}

// Works in two stages. With a cluster, a host's first message may have to claim the room before
// the lock is taken for good; after that, the message is checked and handed to the room or the
// audience. State read in the first stage is tested again in the second, because the lock was
// released between them.
void Link::text(std::string_view data, Clock::time_point now) {
  if (relay_.cluster_ && role_ == Relay::Role::host && data.size() <= relay_.limits_.text_bytes) {
    // The host's hello makes this node the room's home, once its token is known to be right (so
    // nobody else can take the room): that waits for the cluster, so outside the lock.
    bool hello = false, owner = false;
    {
      std::lock_guard lock(relay_.mutex_);
      hello = !gone_ && !hosting_ && !room_->ended();
    }
    if (hello) {
      const json message = json::parse(data, nullptr, false);
      // get_ptr gives null when the token is not a string, which counts as no owner.
      const std::string* token = message.is_object() && message.contains("token") ? message["token"].get_ptr<const std::string*>() : nullptr;
      owner = token && same_secret(secret_digest(*token), room_->identity().owner_digest);
      if (owner) {
        claimed_ = relay_.claim_home(*room_, *peer_);
        if (!claimed_) {
          std::lock_guard lock(relay_.mutex_);
          gone_ = true;
          return;
        }
      }
    }
  }
  std::lock_guard lock(relay_.mutex_);
  // The rate comes last in the test, so a link that is gone or whose room has ended spends no
  // token and is not closed twice.
  if (gone_ || (room_ && room_->ended()) || !within_rate(now)) return;
  if (data.size() > relay_.limits_.text_bytes) {
    gone_ = true;
    return peer_->close(CloseCode::too_big, "Message too large");
  }
  const json message = json::parse(data, nullptr, false);
  if (!message.is_object() || !message.contains("type") || !message["type"].is_string())
    return send_error(*peer_, "Expected a JSON object with a type");
  // Has to come before any use of room_, which is null for these links.
  if (audience_) return remote_text(data, message);
  try {
    if (role_ == Relay::Role::viewer) return room_->viewer_text(viewer_id_, message, now);
    if (!hosting_) {
      hosting_ = room_->host_hello(peer_, message);
      // A refused hello is final: the link takes no further messages.
      gone_ = !hosting_;
      if (hosting_ && relay_.cluster_) relay_.homed_locked(*room_);
      if (!hosting_ && claimed_) {
        // Claimed, then refused (a protocol this relay does not speak): nobody else may claim it now.
        room_->end("The show has ended");
        relay_.remove_locked(*room_);
      }
      return;
    }
    room_->host_text(message, now);
  } catch (const json::exception&) {
    // A value of an unexpected kind somewhere in the message: refused like any malformed one.
    send_error(*peer_, "Invalid message");
  }
  // The host's message may have ended the show; the room is then removed at once instead of at the
  // next sweep.
  if (room_->ended()) relay_.remove_locked(*room_);
}

// A refresh request resyncs the viewer's local state as well and still goes to the home, which
// gets the text exactly as it was sent.
void Link::remote_text(std::string_view data, const json& message) {
  if (message["type"] == "refresh") audience_->resync(viewer_id_);
  relay_.cluster_->publish("q.home." + audience_->room_id() + ".text." + relay_.cluster_->node() + "." + viewer_id_, data);
}

void Link::binary(std::string_view data, Clock::time_point now) {
  std::lock_guard lock(relay_.mutex_);
  if (gone_ || (room_ && room_->ended()) || !within_rate(now)) return;
  // A host that has not yet completed its hello is closed just like a viewer.
  if (role_ != Relay::Role::host || !hosting_) {
    gone_ = true;
    return peer_->close(CloseCode::unsupported, "Only the host sends frames");
  }
  room_->host_binary(data);
}

// Reports the end of the socket to whoever holds the peer: the home node and the audience, or the
// room. A host that never completed its hello has nothing to undo. Setting gone_ makes messages
// that still arrive fall through without effect.
void Link::closed(Clock::time_point now) {
  std::lock_guard lock(relay_.mutex_);
  if (audience_) {
    relay_.cluster_->publish("q.home." + audience_->room_id() + ".left." + relay_.cluster_->node() + "." + viewer_id_, "");
    audience_->remove(viewer_id_);
  } else if (role_ == Relay::Role::viewer) {
    room_->viewer_left(viewer_id_);
  } else if (hosting_) {
    room_->host_left(peer_, now);
    if (room_->ended()) relay_.remove_locked(*room_);
  }
  hosting_ = false;
  gone_ = true;
}

}  // namespace quillary::relay
