#pragma once
// The scene of a LAN show: the journal behind its mutex and the publication channel that wakes
// waiting viewers. The two locks are never held together.
#include <mutex>
#include <optional>
#include <string>

#include "lan_scene/journal.hpp"
#include "lan_scene/publication.hpp"

namespace quillary {

class LanScene {
 public:
  // Checks and merges one packet; nothing or the error text.
  std::optional<std::string> publish(const nlohmann::json& packet);
  SharedBytes since(std::uint64_t asked);

  PublicationChannel publication;

 private:
  std::mutex mutex_;
  Journal journal_;
};

}  // namespace quillary
