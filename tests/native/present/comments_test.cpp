/*
 * Checks the pieces behind audience comments without a server: trimming and cutting text, the
 * store that cleans, numbers and keeps comments, and the map that counts recent viewers. The store
 * applies the same trimming and cutting to text and author before it gives out an id. The viewer
 * map is handed its times, so expiry is tested without waiting.
 */
#include <gtest/gtest.h>

#include "present/comment_text.hpp"
#include "present/comments.hpp"
#include "present/viewers.hpp"

namespace quillary {
namespace {

std::string repeat(std::string_view unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

TEST(CommentText, TrimsUnicodeSpaceAndCutsCharactersNotBytes) {
  EXPECT_EQ(trim_white_space(" \t\u3000你好 world\u00a0\n"), "你好 world");
  EXPECT_EQ(trim_white_space(" \u3000 "), "");
  EXPECT_EQ(first_chars("你好世界", 2), "你好");
  EXPECT_EQ(first_chars("ab", 5), "ab");
}

TEST(CommentStore, TrimsCutsAndNamesAuthors) {
  CommentStore store;
  EXPECT_FALSE(store.store("   ", std::nullopt, true, true));
  EXPECT_EQ(store.sequence(), 0u) << "an empty comment takes no id";

  // Each of these characters takes three bytes in UTF-8, so limits counted in bytes would keep far
  // fewer than 120 and 24.
  auto long_one = store.store(repeat("字", 130), std::string(repeat("名", 30)), false, false);
  ASSERT_TRUE(long_one);
  EXPECT_EQ(long_one->text, repeat("字", 120));
  EXPECT_EQ(long_one->author, repeat("名", 24));
  EXPECT_EQ(long_one->id, 1u);
  EXPECT_FALSE(long_one->danmaku);
  // Holds for a time in milliseconds; the same moment in seconds would be a thousand times
  // smaller.
  EXPECT_GT(long_one->ts, 1'600'000'000'000u);

  EXPECT_EQ(store.store("hi", std::nullopt, true, true)->author, "主持人");
  // A blank author counts as none, and the default name depends on the last argument, which marks
  // the host.
  EXPECT_EQ(store.store("hi", std::string("  "), true, false)->author, "观众");
  EXPECT_EQ(store.store(" hi ", std::string(" Ann "), true, false)->author, "Ann");
}

TEST(CommentStore, KeepsTheLast100WithIdsNeverReused) {
  CommentStore store;
  for (int i = 0; i < 102; ++i) store.store("c" + std::to_string(i), std::nullopt, true, false);
  // Ids 1 and 2 were pushed out by 101 and 102. Texts count from c0, so id 101 holds "c100".
  auto all = store.since(0);
  ASSERT_EQ(all.size(), 100u);
  EXPECT_EQ(all.front().id, 3u);
  EXPECT_EQ(all.back().id, 102u);
  auto newer = store.since(100);
  ASSERT_EQ(newer.size(), 2u);
  EXPECT_EQ(newer[0].id, 101u);
  EXPECT_EQ(to_json(newer[0]).dump(),
            R"({"id":101,"text":"c100","author":"观众","danmaku":true,"ts":)" + std::to_string(newer[0].ts) +
                R"(,"fromHost":false})");
}

TEST(ViewerMap, AViewerCountsUntilItsLastRequestIsMoreThan12sOld) {
  using namespace std::chrono_literals;
  ViewerMap viewers;
  const auto t0 = ViewerMap::Clock::now();
  EXPECT_FALSE(viewers.touch("a", t0));
  EXPECT_TRUE(viewers.touch("a", t0));
  // touch tells whether the viewer was already counted. "b" starts at 5 s, so it lasts until 17 s,
  // while "a" drops out just after 12 s.
  EXPECT_FALSE(viewers.touch("b", t0 + 5s));
  EXPECT_EQ(viewers.count(t0 + 12s), 2u) << "exactly 12 s still counts";
  EXPECT_EQ(viewers.count(t0 + 12s + 1ms), 1u);
  EXPECT_EQ(viewers.count(t0 + 17s + 1ms), 0u);
  EXPECT_FALSE(viewers.touch("a", t0 + 18s)) << "an expired viewer comes back as new";
}

}  // namespace
}  // namespace quillary
