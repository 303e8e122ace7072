/*
 * Takes parsed host and viewer messages for one room, checks them against the room's state and
 * answers through the peers. A viewer goes from opened to requested to admitted: `viewer_join`
 * passes its key and proof to the host, and `accept_batch` carries the host's key box back. Text
 * broadcasts reach the host and the admitted viewers, frame chunks only viewers, and remote
 * viewers share one `fanout_` call per message. The host must pass `host_hello` before its other
 * messages, whose error replies go straight to `host_`. `end` is final: it lets go of both sides,
 * and no later hello succeeds.
 */
#include "relay/room.hpp"

#include <chrono>
#include <vector>

#include "relay/ids.hpp"
#include "relay/text_limits.hpp"

namespace quillary::relay {

using nlohmann::json;

namespace {

constexpr int kProtocol = 2;
constexpr std::size_t kCommentCharacters = 120;
constexpr std::size_t kAuthorCharacters = 24;
constexpr std::size_t kKeyCharacters = 2048;
constexpr std::size_t kProofCharacters = 128;
constexpr std::size_t kKeyBoxCharacters = 512;
constexpr std::size_t kBatch = 10;
// A sealed frame is at most 8 MiB + 64 bytes: 129 chunks of 64 KiB.
constexpr std::uint16_t kMostChunks = 129;

// Serialised once into a shared constant string, so a broadcast hands the same buffer to every
// peer.
std::shared_ptr<const std::string> wire(const json& message) { return std::make_shared<const std::string>(message.dump()); }

// Comments carry wall time; the steady `Clock` used for limits has no fixed relation to the
// calendar.
std::uint64_t unix_ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// Null covers both a missing key and a value that is not a string. The pointer looks into
// `message`, so it must not outlive it.
const std::string* text_at(const json& message, const char* key) {
  auto it = message.find(key);
  return it != message.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

void send_error(Peer& peer, std::string_view message) {
  peer.send_text(wire(json{{"type", "error"}, {"message", message}}));
}

Room::Room(RoomIdentity identity, const RelayLimits& limits, Clock::time_point now)
    : identity_(std::move(identity)), limits_(limits), unhosted_since_(now) {}

std::size_t Room::admitted_count() const {
  std::size_t n = 0;
  for (const auto& [id, viewer] : viewers_) n += viewer.admitted;
  return n;
}

json Room::state() const {
  return {{"type", "state"},        {"viewers", admitted_count()}, {"maxViewers", identity_.max_viewers},
          {"gzip", true},           {"paused", paused_},           {"freeView", free_view_},
          {"locked", locked_}};
}

void Room::announce() { broadcast(false, wire(state())); }

void Room::broadcast(bool binary, const std::shared_ptr<const std::string>& message) {
  if (host_ && !binary) host_->send_text(message);
  bool remote = false;
  for (auto& [id, viewer] : viewers_) {
    if (!viewer.admitted) continue;
    if (viewer.peer->remote()) {
      remote = true;
    } else {
      binary ? viewer.peer->send_binary(message) : viewer.peer->send_text(message);
    }
  }
  // One call however many viewers are remote: 3 local and 40 remote ones make three sends and one
  // fanout.
  if (remote && fanout_) fanout_(binary, message);
}

void Room::to_host(const json& message) {
  if (host_) host_->send_text(wire(message));
}

bool Room::host_hello(const std::shared_ptr<Peer>& peer, const json& hello) {
  const std::string* token = text_at(hello, "token");
  // The token is digested before comparing, so a node that holds only `owner_digest` can check it
  // too.
  const bool owner = token && same_secret(secret_digest(*token), identity_.owner_digest);
  if (ended_ || !owner || hello.value("type", "") != "host") {
    peer->close(CloseCode::not_owner, "Not the owner of this room");
    return false;
  }
  // Compared as JSON so that odd input fails quietly: a missing field is null and "2" stays a
  // string, and neither equals 2.
  if (hello.value("protocol", json()) != json(kProtocol)) {
    peer->close(CloseCode::bad_request, "Unsupported protocol");
    return false;
  }
  if (host_) {
    peer->close(CloseCode::not_owner, "The room already has its host");
    return false;
  }
  // Set before `announce`, so the new host gets `ready` first and the current state right after
  // it.
  host_ = peer;
  host_->send_text(wire(json{{"type", "ready"}}));
  announce();
  return true;
}

void Room::host_text(const json& message, Clock::time_point) {
  const std::string type = message.value("type", "");
  if (type == "acceptBatch") return accept_batch(message.value("entries", json()));
  if (type == "reject") {
    const std::string* id = text_at(message, "viewerId");
    auto it = id ? viewers_.find(*id) : viewers_.end();
    // Only a viewer still waiting can be rejected; an unknown or already admitted id is ignored
    // without an error.
    if (it != viewers_.end() && !it->second.admitted) refuse(it->second, CloseCode::rejected, "The presenter could not admit you");
    return;
  }
  if (type == "pause" || type == "free" || type == "lock") return set_flag(type, message.value("value", json()));
  if (type == "comment") return host_comment(message);
  if (type == "end") return end("The show has ended");
  if (type == "host") return send_error(*host_, "Already hosting");
  send_error(*host_, "Unknown message type");
}

// Every type other than "pause" and "free" lands on `locked_`, so the caller must let only the
// three known types through. A missing value arrives as null and is refused.
void Room::set_flag(const std::string& type, const json& value) {
  if (!value.is_boolean()) return send_error(*host_, "Expected a boolean value");
  (type == "pause" ? paused_ : type == "free" ? free_view_ : locked_) = value.get<bool>();
  announce();
}

void Room::accept_batch(const json& entries) {
  // An oversized batch is refused whole: with 11 entries nobody is admitted.
  if (!entries.is_array() || entries.size() > kBatch) return send_error(*host_, "Expected at most ten entries");
  bool admitted = false;
  for (const json& entry : entries) {
    if (!entry.is_object()) continue;
    const std::string* id = text_at(entry, "viewerId");
    const std::string* box = text_at(entry, "keyBox");
    const std::string* proof = text_at(entry, "proof");
    auto it = id ? viewers_.find(*id) : viewers_.end();
    // Skips viewers that have not asked or are already in, so an id listed twice in a batch is
    // welcomed once.
    if (it == viewers_.end() || !it->second.requested || it->second.admitted) continue;
    // A bad entry costs only itself. Its viewer stays requested, so the host can send a corrected
    // entry later.
    if (!box || !is_base64url(*box, kKeyBoxCharacters) || (proof && !is_base64url(*proof, kProofCharacters))) {
      send_error(*host_, "Invalid key box");
      continue;
    }
    json welcome{{"type", "welcome"}, {"keyBox", *box}};
    if (proof) welcome["proof"] = *proof;
    it->second.admitted = true;
    // Sent before the `announce` below, so a newcomer has its key box before the first state
    // message.
    it->second.peer->send_text(wire(welcome));
    admitted = true;
  }
  // One state message and one refresh serve the whole batch, and none go out if nobody was
  // admitted.
  if (!admitted) return;
  announce();
  // The newcomers need a full scene.
  to_host(json{{"type", "refresh"}});
}

void Room::host_comment(const json& message) {
  const std::string* text = text_at(message, "text");
  // Clipping trims first, so a text of spaces alone ends up empty and is refused below.
  const std::string body = text ? clip_text(*text, kCommentCharacters) : std::string{};
  if (body.empty()) return send_error(*host_, "Empty comment");
  const std::string* author = text_at(message, "author");
  // Only a literal false turns `danmaku` off; a missing field counts as true.
  json comment{{"type", "comment"}, {"text", body}, {"danmaku", message.value("danmaku", json()) != json(false)}, {"fromHost", true}};
  if (author && !clip_text(*author, kAuthorCharacters).empty()) comment["author"] = clip_text(*author, kAuthorCharacters);
  broadcast_comment(std::move(comment));
}

// Host and viewer comments share one sequence, so ids are unique within the room, starting at "1".
void Room::broadcast_comment(json comment) {
  comment["id"] = std::to_string(++comment_seq_);
  comment["ts"] = unix_ms();
  broadcast(false, wire(comment));
}

void Room::host_binary(std::string_view chunk) {
  // Eight header bytes and at least one byte of payload.
  if (chunk.size() < 9 || chunk.size() > limits_.chunk_bytes) return send_error(*host_, "Invalid chunk");
  // `char` may be signed; going through `unsigned char` keeps 0x81 at 129 instead of a negative
  // number.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint16_t>(static_cast<unsigned char>(chunk[i])); };
  // Both fields are big-endian: bytes 0x01 0x02 make 258. A count of 0x00 0x81 is 129 and just
  // passes the check below.
  const std::uint16_t index = static_cast<std::uint16_t>(byte(4) << 8 | byte(5));
  const std::uint16_t count = static_cast<std::uint16_t>(byte(6) << 8 | byte(7));
  if (count == 0 || count > kMostChunks || index >= count) return send_error(*host_, "Invalid chunk");
  // Paused means paused for the service too: nothing reaches the viewers.
  if (paused_) return;
  // `chunk` is only a view of the caller's bytes, so it is copied once and that copy is shared by
  // all receivers.
  const auto message = std::make_shared<const std::string>(chunk);
  bool remote = false;
  for (auto& [id, viewer] : viewers_) {
    if (!viewer.admitted) continue;
    // Remote viewers' nodes keep their place in the frames and their pace themselves.
    if (viewer.peer->remote()) {
      remote = true;
      continue;
    }
    // A viewer starts at a frame's first chunk: one admitted at chunk 5 of 12 gets nothing until
    // the next index 0.
    if (index == 0) viewer.synced = true;
    if (!viewer.synced) continue;
    // The new chunk counts towards the limit, so a viewer that would land exactly on it is still
    // served.
    if (viewer.peer->buffered() + chunk.size() > limits_.viewer_buffer_bytes) {
      // A viewer that cannot keep up is let go rather than holding frames in memory; it may join again.
      viewer.synced = false;
      viewer.peer->close(CloseCode::too_slow, "Too slow for this show");
      continue;
    }
    viewer.peer->send_binary(message);
  }
  if (remote && fanout_) fanout_(true, message);
}

void Room::host_left(const std::shared_ptr<Peer>& peer, Clock::time_point now) {
  // The socket of a refused second host, or one whose room has already ended, changes nothing
  // here.
  if (host_ != peer) return;
  // Cleared first so that `end` does not close a socket that has already gone.
  host_.reset();
  unhosted_since_ = now;
  // A room lives as long as its host's socket: the desktop never resumes a room.
  end("The show has ended");
}

std::string Room::viewer_opened(const std::shared_ptr<Peer>& peer, Clock::time_point now, std::string id) {
  // A taken id is replaced rather than overwriting its viewer, so callers must go on with the
  // returned id.
  if (id.empty() || viewers_.contains(id)) id = random_hex(16);
  viewers_.try_emplace(id, Viewer{peer, false, false, false, TokenBucket(limits_.comment_rate, limits_.comment_burst, now)});
  peer->send_text(wire(json{{"type", "room"},
                            {"roomId", identity_.id},
                            {"viewerId", id},
                            {"hostKey", identity_.host_key},
                            {"protocol", kProtocol}}));
  return id;
}

// Closes the socket only; the entry stays in `viewers_` until `viewer_left` or `end` removes it.
void Room::refuse(Viewer& viewer, CloseCode code, std::string reason) { viewer.peer->close(code, std::move(reason)); }

void Room::viewer_text(const std::string& viewer_id, const json& message, Clock::time_point now) {
  auto it = viewers_.find(viewer_id);
  if (it == viewers_.end()) return;
  Viewer& viewer = it->second;
  const std::string type = message.value("type", "");
  if (type == "join") return viewer_join(viewer_id, viewer, message);
  if (type == "comment") return viewer_comment(viewer, message, now);
  if (type == "refresh") {
    // The interval is shared by the whole room: when two viewers ask within it, the host hears one
    // request and the second is dropped silently.
    if (!viewer.admitted || now - last_refresh_ < limits_.refresh_interval) return;
    last_refresh_ = now;
    // Holds back the rest of the current frame; chunks resume at the next index 0.
    viewer.synced = false;
    return to_host(json{{"type", "refresh"}});
  }
  send_error(*viewer.peer, "Unknown message type");
}

void Room::viewer_join(const std::string& viewer_id, Viewer& viewer, const json& message) {
  if (viewer.requested) return send_error(*viewer.peer, "Already asked to join");
  const std::string* key = text_at(message, "publicKey");
  const std::string* proof = text_at(message, "proof");
  if (!key || !is_base64url(*key, kKeyCharacters) || !proof || !is_base64url(*proof, kProofCharacters))
    return send_error(*viewer.peer, "Invalid join request");
  if (!host_) return refuse(viewer, CloseCode::not_live, "The show has not started yet");
  if (locked_) return refuse(viewer, CloseCode::locked, "The room is locked");
  std::size_t taken = 0;
  // `requested` stays set after admission, so this counts waiting and admitted viewers alike. With
  // room for 80, 78 admitted and 2 waiting make it full.
  for (const auto& [id, other] : viewers_) taken += other.requested;
  if (taken >= identity_.max_viewers) return refuse(viewer, CloseCode::full, "The room is full");
  viewer.requested = true;
  to_host(json{{"type", "request"}, {"viewerId", viewer_id}, {"publicKey", *key}, {"proof", *proof}});
}

void Room::viewer_comment(Viewer& viewer, const json& message, Clock::time_point now) {
  if (!viewer.admitted) return send_error(*viewer.peer, "Join the show first");
  const std::string* text = text_at(message, "text");
  const std::string body = text ? clip_text(*text, kCommentCharacters) : std::string{};
  if (body.empty()) return send_error(*viewer.peer, "Empty comment");
  // Taken only after the text has passed, so an empty comment uses up no allowance.
  if (!viewer.comments.take(now)) return send_error(*viewer.peer, "Too many comments; wait a moment");
  json comment{{"type", "comment"}, {"text", body}, {"danmaku", message.value("danmaku", json()) != json(false)}, {"fromHost", false}};
  if (const std::string* author = text_at(message, "author"); author && !clip_text(*author, kAuthorCharacters).empty())
    comment["author"] = clip_text(*author, kAuthorCharacters);
  broadcast_comment(std::move(comment));
}

void Room::viewer_left(const std::string& viewer_id) {
  auto it = viewers_.find(viewer_id);
  if (it == viewers_.end()) return;
  // Copied because `erase` destroys the viewer. Erasing comes before `announce` so that the new
  // count leaves it out.
  const bool requested = it->second.requested, admitted = it->second.admitted;
  viewers_.erase(it);
  // The host hears of a departure only if it was sent that viewer's request.
  if (requested) to_host(json{{"type", "left"}, {"viewerId", viewer_id}});
  if (admitted) announce();
}

void Room::viewers_gone(const std::function<bool(const Peer&)>& gone) {
  // Ids are gathered first because `viewer_left` erases from the map this loop walks.
  std::vector<std::string> ids;
  for (const auto& [id, viewer] : viewers_)
    if (gone(*viewer.peer)) ids.push_back(id);
  for (const std::string& id : ids) viewer_left(id);
}

void Room::end(std::string_view reason) {
  if (ended_) return;
  ended_ = true;
  for (auto& [id, viewer] : viewers_) viewer.peer->close(CloseCode::ended, std::string(reason));
  // A later `viewer_left` for these viewers finds no entry and does nothing.
  viewers_.clear();
  if (host_) host_->close(CloseCode::normal, std::string(reason));
  host_.reset();
}

}  // namespace quillary::relay
