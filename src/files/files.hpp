#pragma once
// The document store's state: paths granted this run, the write lock, the open-document queue.
// Lock order: `write_lock` may be held while the granted-path set is locked, never the reverse;
// the granted-path set and the open queue are never locked together; no lock is held while a
// dialog is open.
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace quillary {

class Files {
 public:
  void grant(const std::string& canonical_path);
  void grant_all(const std::vector<std::string>& canonical_paths);
  bool granted(const std::string& canonical_path) const;
  // A rename moves the grant from the old path to the new one.
  void move_grant(const std::string& from, const std::string& to);

  void enqueue(const std::vector<std::string>& paths);
  std::vector<std::string> take_queue();

  // Held around every change of the project list and every drawing write.
  std::mutex write_lock;

 private:
  mutable std::mutex granted_mutex_;
  std::set<std::string> granted_;
  std::mutex queue_mutex_;
  std::vector<std::string> open_queue_;
};

}  // namespace quillary
