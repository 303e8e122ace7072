/*
 * Guards the granted paths and the open queue with one mutex each, locked for the whole of a
 * method, so callers need no lock of their own.
 */
#include "files/files.hpp"

#include <utility>

namespace quillary {

void Files::grant(const std::string& canonical_path) {
  std::lock_guard lock(granted_mutex_);
  granted_.insert(canonical_path);
}

void Files::grant_all(const std::vector<std::string>& canonical_paths) {
  std::lock_guard lock(granted_mutex_);
  granted_.insert(canonical_paths.begin(), canonical_paths.end());
}

// Compares exact strings: a path spelled through a link or ".." does not match its canonical
// grant.
bool Files::granted(const std::string& canonical_path) const {
  std::lock_guard lock(granted_mutex_);
  return granted_.contains(canonical_path);
}

void Files::move_grant(const std::string& from, const std::string& to) {
  std::lock_guard lock(granted_mutex_);
  granted_.erase(from);
  granted_.insert(to);
}

void Files::enqueue(const std::vector<std::string>& paths) {
  std::lock_guard lock(queue_mutex_);
  open_queue_.insert(open_queue_.end(), paths.begin(), paths.end());
}

std::vector<std::string> Files::take_queue() {
  std::lock_guard lock(queue_mutex_);
  // Emptied under the same lock, so a queued path is handed out once.
  return std::exchange(open_queue_, {});
}

}  // namespace quillary
