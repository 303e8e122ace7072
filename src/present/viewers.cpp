/*
 * Tracks recent viewers without a timer: both public calls expire old entries under the mutex
 * before using the map.
 */
#include "present/viewers.hpp"

#include <algorithm>

namespace quillary {

void ViewerMap::expire(Clock::time_point now) {
  // `earliest_` bounds every entry from below, so most calls need no scan.
  if (now - earliest_ <= kExpiry) return;
  std::erase_if(last_seen_, [&](const auto& entry) { return now - entry.second > kExpiry; });
  // Seen at 0 s and 10 s, a viewer leaves the bound at 0; a call at 13 s scans, erases nothing and
  // lifts it to 10.
  earliest_ = now;
  for (const auto& [id, seen] : last_seen_) earliest_ = std::min(earliest_, seen);
}

bool ViewerMap::touch(std::string_view id, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  expire(now);
  earliest_ = std::min(earliest_, now);
  if (auto known = last_seen_.find(id); known != last_seen_.end()) {
    known->second = now;
    return true;
  }
  last_seen_.emplace(id, now);
  return false;
}

std::size_t ViewerMap::count(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  expire(now);
  return last_seen_.size();
}

}  // namespace quillary
