/*
 * Keeps an allowance per viewer id and refills it from the elapsed time whenever it is looked at,
 * so no timer is needed.
 */
#include "present/comment_rate.hpp"

#include <algorithm>

namespace quillary {

// Half a comment left and 3 seconds gone give 0.5 + 1.5 = 2; long pauses stop at 5.
double CommentRate::refilled(const Allowance& allowance, Clock::time_point now) {
  const double earned = std::chrono::duration<double>(now - allowance.at) / std::chrono::duration<double>(kEvery);
  return std::min(kBurst, allowance.left + std::max(0.0, earned));
}

bool CommentRate::admit(std::string_view viewer, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = viewers_.find(std::string(viewer));
  if (it == viewers_.end()) {
    // Forgetting a full allowance changes nothing, as a returning viewer starts with kBurst
    // anyway.
    if (viewers_.size() >= kViewers)
      std::erase_if(viewers_, [&](const auto& entry) { return refilled(entry.second, now) >= kBurst; });
    if (viewers_.size() >= kViewers) return false;  // that many viewers commenting at full speed: wait
    it = viewers_.emplace(std::string(viewer), Allowance{kBurst, now}).first;
  }
  Allowance& allowance = it->second;
  allowance.left = refilled(allowance, now);
  allowance.at = now;
  if (allowance.left < 1) return false;
  allowance.left -= 1;
  return true;
}

}  // namespace quillary
