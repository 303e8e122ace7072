/*
 * Numbers a show's comments and keeps the newest in memory. store cleans the text before taking
 * the lock, then assigns id and time and appends in one locked step; since copies out what a
 * reader has not seen.
 */
#include "present/comments.hpp"

#include <chrono>

#include "present/comment_text.hpp"

namespace quillary {

nlohmann::ordered_json to_json(const ViewerComment& c) {
  return {{"id", c.id}, {"text", c.text}, {"author", c.author}, {"danmaku", c.danmaku}, {"ts", c.ts},
          {"fromHost", c.from_host}};
}

std::optional<ViewerComment> CommentStore::store(std::string_view text, std::optional<std::string_view> author,
                                                 bool danmaku, bool from_host) {
  // Trimming comes first so that leading spaces do not use up the character limit.
  const std::string_view body = first_chars(trim_white_space(text), kTextChars);
  if (body.empty()) return std::nullopt;
  const std::string_view name = author ? trim_white_space(*author) : std::string_view{};
  ViewerComment comment{.text = std::string(body),
                        .author = name.empty() ? std::string(from_host ? "主持人" : "观众")
                                               : std::string(first_chars(name, kAuthorChars)),
                        .danmaku = danmaku,
                        .from_host = from_host};
  std::lock_guard lock(mutex_);
  // fetch_add returns the old value, hence the 1. Under the lock, ids in the list stay in
  // ascending order.
  comment.id = sequence_.fetch_add(1) + 1;
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before 1970 gives 0 instead of wrapping to a huge unsigned number.
  comment.ts = since_epoch.count() < 0
                   ? 0
                   : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
  comments_.push_back(comment);
  while (comments_.size() > kKept) comments_.pop_front();
  return comment;
}

// Comments already pushed out by kKept are missing from the result, so a reader far behind sees a
// gap.
std::vector<ViewerComment> CommentStore::since(std::uint64_t since) const {
  std::lock_guard lock(mutex_);
  std::vector<ViewerComment> newer;
  for (const auto& comment : comments_)
    if (comment.id > since) newer.push_back(comment);
  return newer;
}

}  // namespace quillary
