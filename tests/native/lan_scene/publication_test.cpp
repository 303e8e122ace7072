// Waiting on the publication channel: woken by a change, by the end of the show, or by the time-out.
#include <atomic>
#include <chrono>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <gtest/gtest.h>

#include "lan_scene/lan_scene.hpp"

namespace quillary {
namespace {

using namespace std::chrono_literals;

struct Waiting {
  boost::asio::io_context io;
  boost::asio::strand<boost::asio::io_context::executor_type> strand = boost::asio::make_strand(io);
  int woken = 0;

  // The channel is not touched until the test runs io, because registration itself is posted to
  // the strand. Version and timeout are copied since they are parameters of a call that has
  // returned by then; the channel is held by reference and must outlive the handler.
  void wait(PublicationChannel& channel, std::uint64_t version, std::chrono::milliseconds timeout) {
    boost::asio::post(strand, [&, version, timeout] {
      channel.async_wait_change(strand, version, timeout, [this] { ++woken; });
    });
  }
};

TEST(PublicationChannel, ChangesWakeWaitersOnceAndOnlyRealChangesCount) {
  PublicationChannel channel;
  Waiting w;
  const auto first = channel.read();
  ASSERT_TRUE(first.value);
  EXPECT_EQ(*first.value, (Publication{0, 0}));

  w.wait(channel, first.version, 10s);
  w.wait(channel, first.version, 10s);
  // Without this poll the raise below would come before either wait was registered, and both would
  // resume through an outdated version instead of a wake-up.
  w.io.poll();  // both waiting now
  EXPECT_EQ(w.woken, 0);
  channel.raise_comment_id(3);
  w.io.run_for(1s);
  EXPECT_EQ(w.woken, 2);

  const auto after = channel.read();
  channel.raise_comment_id(2);  // lower: no change
  channel.set_revision(0);      // same: no change
  EXPECT_EQ(channel.read().version, after.version);
  EXPECT_EQ(*channel.read().value, (Publication{0, 3}));

  w.wait(channel, first.version, 10s);  // already outdated: resumes at once
  // run_for leaves the context stopped once it runs out of work; until restart clears that, the
  // posted wait would not be run.
  w.io.restart();
  w.io.run_for(1s);
  EXPECT_EQ(w.woken, 3);
}

TEST(PublicationChannel, TimesOutAndEndsWithNoValue) {
  PublicationChannel channel;
  Waiting w;
  const auto start = std::chrono::steady_clock::now();
  w.wait(channel, channel.read().version, 50ms);
  w.io.run_for(2s);
  EXPECT_EQ(w.woken, 1);
  // The 2s above is a ceiling, as run_for returns when no work is left; this lower bound shows the
  // wake came from the time-out.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);

  w.wait(channel, channel.read().version, 10s);
  w.io.restart();
  w.io.poll();
  channel.end();
  w.io.run_for(1s);
  EXPECT_EQ(w.woken, 2);
  EXPECT_FALSE(channel.read().value);
}

TEST(LanScene, PublishRaisesThePublicationOnlyWhenTheJournalMoves) {
  LanScene scene;
  const nlohmann::json packet = {{"revision", 1}, {"reset", true}, {"objects", nlohmann::json::object()},
                                 {"order", nlohmann::json::array()}, {"view", nlohmann::json::object()}};
  EXPECT_FALSE(scene.publish(packet));
  const auto after = scene.publication.read();
  EXPECT_EQ(after.value->revision, 1u);
  EXPECT_FALSE(scene.publish(packet));  // stale
  EXPECT_EQ(scene.publication.read().version, after.version);
  // Revision 1 is current, so 3 without a reset skips 2 and is refused with a text, while the
  // repeated 1 above gave no error.
  EXPECT_EQ(scene.publish({{"revision", 3}, {"reset", false}}).value_or(""), "画布更新版本不连续");
}

}  // namespace
}  // namespace quillary
