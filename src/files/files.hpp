#pragma once
// The document store's state: paths granted this run, the write lock, the open-document queue.
// Lock order: `write_lock` may be held while the granted-path set is locked, never the reverse;
// no lock is held while a dialog is open.
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace quillary {

class Files {
 public:
  void grant(const std::string& canonical_path);
  bool granted(const std::string& canonical_path) const;

  std::mutex write_lock;

 private:
  mutable std::mutex granted_mutex_;
  std::set<std::string> granted_;
  std::mutex queue_mutex_;
  std::deque<std::string> open_queue_;
};

}  // namespace quillary
