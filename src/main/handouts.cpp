/*
 * Stores byte results in a short queue, oldest first, until the window that asked collects them
 * with its token. Both methods hold the mutex while they touch the queue.
 */
#include "main/handouts.hpp"

#include <algorithm>

#include "main/uuid.hpp"

namespace quillary {

std::string Handouts::give(std::string window, std::string bytes) {
  const auto now = std::chrono::steady_clock::now();
  std::string token = new_uuid();
  std::lock_guard lock(mutex_);
  // Expired entries go first, then the oldest until three remain, so the new one makes at most
  // four.
  std::erase_if(waiting_, [&](const Entry& entry) { return now - entry.given > kLifetime; });
  while (waiting_.size() >= kMaxWaiting) waiting_.pop_front();
  waiting_.push_back({std::move(window), token, std::move(bytes), now});
  return token;
}

std::optional<std::string> Handouts::take(std::string_view window, std::string_view token) {
  std::lock_guard lock(mutex_);
  auto it = std::ranges::find(waiting_, token, &Entry::token);
  if (it == waiting_.end()) return std::nullopt;
  // Taken out before the window and age are checked, so a failed attempt uses up the token too.
  Entry entry = std::move(*it);
  waiting_.erase(it);
  if (entry.window != window || std::chrono::steady_clock::now() - entry.given > kLifetime) return std::nullopt;
  return std::move(entry.bytes);
}

}  // namespace quillary
