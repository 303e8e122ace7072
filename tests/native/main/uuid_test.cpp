#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glib.h>
#include <set>

#include "main/uuid.hpp"

namespace quillary::testing {
namespace {

// The bridge and show tokens are these UUIDs: they must not come from a generator whose output a
// seed (or an earlier output) gives away, such as GLib's g_random.
TEST(Uuid, DoesNotFollowASeededGenerator) {
  g_random_set_seed(7);
  const std::string first = new_uuid();
  g_random_set_seed(7);
  EXPECT_NE(new_uuid(), first);
}

TEST(Uuid, VersionFourInLowerCaseText) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string uuid = new_uuid();
    EXPECT_THAT(uuid, ::testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")) << uuid;
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace quillary::testing
