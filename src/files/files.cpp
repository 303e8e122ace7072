#include "files/files.hpp"

namespace quillary {

void Files::grant(const std::string& canonical_path) {
  std::lock_guard lock(granted_mutex_);
  granted_.insert(canonical_path);
}

bool Files::granted(const std::string& canonical_path) const {
  std::lock_guard lock(granted_mutex_);
  return granted_.contains(canonical_path);
}

}  // namespace quillary
