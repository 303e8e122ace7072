#pragma once
// The scene journal of a LAN show: checks each packet, merges it into a running snapshot and keeps
// the recent packets encoded, so a viewer asking "since revision N" gets exactly what it lacks.
// Not locked: `LanScene` owns the mutex.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillary {

// Encoded packets are shared by every viewer and never re-parsed.
using SharedBytes = std::shared_ptr<const std::string>;

class Journal {
 public:
  static constexpr std::size_t kMaxEntries = 120;
  static constexpr std::size_t kMaxBytes = 8 * 1024 * 1024;

  // Nothing (accepted, or stale and ignored) or the error text; on error nothing changed.
  std::optional<std::string> publish(const nlohmann::json& packet);

  // The bytes a viewer at revision `asked` needs (a JSON array of packets), null when up to date.
  SharedBytes since(std::uint64_t asked);

  std::uint64_t revision() const { return revision_; }
  std::size_t entry_count() const { return entries_.size(); }
  std::size_t bytes() const { return bytes_; }
  // Bytes of joined answers kept for reuse; never more than kMaxBytes.
  std::size_t joined_bytes() const { return joined_bytes_; }
  const nlohmann::json& snapshot() const { return snapshot_; }

 private:
  struct Entry {
    std::uint64_t revision;
    SharedBytes bytes;
  };
  std::optional<std::string> check_delta(const nlohmann::json& packet) const;
  void merge_delta(const nlohmann::json& packet);

  std::deque<Entry> entries_;
  nlohmann::json snapshot_ = nlohmann::json::object();
  std::uint64_t revision_ = 0;
  SharedBytes cached_snapshot_;
  // Joined answers of this revision: many viewers lag by the same few packets.
  std::vector<std::pair<std::uint64_t, SharedBytes>> joined_;
  std::size_t joined_bytes_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace quillary
