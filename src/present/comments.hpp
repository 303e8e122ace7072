#pragma once
// The comments of one show: the 100 most recent, numbered by an atomic sequence that is never
// reused within the show.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillary {

struct ViewerComment {
  std::uint64_t id = 0;
  std::string text;
  std::string author;
  bool danmaku = true;
  std::uint64_t ts = 0;  // Unix milliseconds
  bool from_host = false;
};

// Keys in the order the record lists them.
nlohmann::ordered_json to_json(const ViewerComment& comment);

class CommentStore {
 public:
  static constexpr std::size_t kKept = 100;
  static constexpr std::size_t kTextChars = 120;
  static constexpr std::size_t kAuthorChars = 24;

  // Stores a comment; none when the text is empty after trimming.
  std::optional<ViewerComment> store(std::string_view text, std::optional<std::string_view> author, bool danmaku,
                                     bool from_host);
  // Comments with an id above `since`, oldest first.
  std::vector<ViewerComment> since(std::uint64_t since) const;
  std::uint64_t sequence() const { return sequence_.load(); }

 private:
  mutable std::mutex mutex_;
  std::deque<ViewerComment> comments_;
  std::atomic<std::uint64_t> sequence_{0};
};

}  // namespace quillary
