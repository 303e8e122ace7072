/*
 * Guards the journal with the mutex and announces a new revision once that lock is released. Stale
 * and refused packets leave the revision unchanged and wake nobody.
 */
#include "lan_scene/lan_scene.hpp"

namespace quillary {

std::optional<std::string> LanScene::publish(const nlohmann::json& packet) {
  std::uint64_t before = 0, after = 0;
  {
    std::lock_guard lock(mutex_);
    before = journal_.revision();
    if (auto error = journal_.publish(packet)) return error;
    after = journal_.revision();
  }
  if (after != before) publication.set_revision(after);
  return std::nullopt;
}

SharedBytes LanScene::since(std::uint64_t asked) {
  std::lock_guard lock(mutex_);
  return journal_.since(asked);
}

}  // namespace quillary
