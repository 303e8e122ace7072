/*
 * Fans a room's traffic out to the viewers connected to this node. A viewer advances by flags: a
 * message from the home greets it, a welcome admits it, and the first chunk of a frame syncs it
 * for binary data. Closing a viewer does not erase its entry; that is left to `remove`.
 */
#include "relay/audience.hpp"

#include <charconv>

#include <nlohmann/json.hpp>

namespace quillary::relay {

void Audience::resync(const std::string& viewer_id) {
  if (auto it = viewers_.find(viewer_id); it != viewers_.end()) it->second.synced = false;
}

void Audience::broadcast_text(const std::shared_ptr<const std::string>& message) {
  for (auto& [id, viewer] : viewers_)
    if (viewer.admitted) viewer.peer->send_text(message);
}

void Audience::frame(const std::shared_ptr<const std::string>& chunk, const RelayLimits& limits) {
  if (chunk->size() < 8) return;
  // Zero in both bytes marks the first chunk of a frame. Viewers join only there, so none starts
  // in the middle of one.
  const bool first = (*chunk)[4] == 0 && (*chunk)[5] == 0;
  for (auto& [id, viewer] : viewers_) {
    if (!viewer.admitted) continue;
    if (first) viewer.synced = true;
    if (!viewer.synced) continue;
    // With a limit of 1000 bytes and 900 waiting, a chunk of 100 is sent and one of 101 closes the
    // viewer.
    if (viewer.peer->buffered() + chunk->size() > limits.viewer_buffer_bytes) {
      viewer.synced = false;
      viewer.peer->close(CloseCode::too_slow, "Too slow for this show");
      continue;
    }
    viewer.peer->send_binary(chunk);
  }
}

void Audience::to_viewer(const std::string& viewer_id, std::string_view message) {
  auto it = viewers_.find(viewer_id);
  if (it == viewers_.end()) return;
  // Any message counts as a greeting, so expire_ungreeted spares this viewer even before it is
  // admitted.
  it->second.greeted = true;
  // The home's welcome is what admits a viewer here too.
  if (message.find("\"welcome\"") != std::string_view::npos &&
      nlohmann::json::parse(message, nullptr, false).value("type", "") == "welcome")
    it->second.admitted = true;
  it->second.peer->send_text(std::make_shared<const std::string>(message));
}

void Audience::close_viewer(const std::string& viewer_id, std::string_view code_and_reason) {
  auto it = viewers_.find(viewer_id);
  if (it == viewers_.end()) return;
  // Reads the form RemotePeer::close writes: "4000 Bye now" gives 4000 and "Bye now". Without a
  // space the reason is empty; without leading digits the code stays normal.
  const auto space = code_and_reason.find(' ');
  unsigned code = static_cast<unsigned>(CloseCode::normal);
  std::from_chars(code_and_reason.data(), code_and_reason.data() + std::min(space, code_and_reason.size()), code);
  const std::string reason(space == std::string_view::npos ? std::string_view{} : code_and_reason.substr(space + 1));
  it->second.admitted = false;
  it->second.peer->close(static_cast<CloseCode>(code), reason);
}

void Audience::end(std::string_view reason) {
  for (auto& [id, viewer] : viewers_) {
    viewer.admitted = false;
    viewer.peer->close(CloseCode::ended, std::string(reason));
  }
}

}  // namespace quillary::relay

namespace quillary::relay {

void Audience::expire_ungreeted(Clock::time_point now, Clock::duration wait) {
  for (auto& [id, viewer] : viewers_) {
    if (viewer.greeted || now - viewer.opened < wait) continue;
    // Keeps the next sweep from closing it again.
    viewer.greeted = true;
    viewer.peer->close(CloseCode::not_live, "The show has not started yet");
  }
}

}  // namespace quillary::relay
