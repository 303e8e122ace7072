#pragma once
// The viewers of a LAN show: id → time of its last scene request. A viewer counts while that
// request is at most 12 s old.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillary {

class ViewerMap {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kExpiry = std::chrono::seconds(12);

  // Expires old viewers, then records this request; true when the viewer was already known.
  bool touch(std::string_view id, Clock::time_point now);
  // Expires old viewers and counts the rest.
  std::size_t count(Clock::time_point now);

 private:
  void expire(Clock::time_point now);

  std::mutex mutex_;
  // Looked up by view, so a known viewer's poll allocates nothing.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
  };
  std::unordered_map<std::string, Clock::time_point, Hash, std::equal_to<>> last_seen_;
  Clock::time_point earliest_ = Clock::time_point::max();
};

}  // namespace quillary
