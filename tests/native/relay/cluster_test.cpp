// A room's two sides when its viewers are on other nodes, without NATS: the home reaches remote
// viewers through one fan-out per broadcast and their own messages through their peers; a node's
// audience admits a viewer on the home's welcome and keeps its place in the frames and its pace.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "relay/audience.hpp"
#include "relay/fake_peer.hpp"
#include "relay/ids.hpp"
#include "relay/room.hpp"

namespace quillary::relay {
namespace {

using nlohmann::json;

struct Published {
  std::vector<std::pair<std::string, std::string>> messages;
  RemotePeer::Publish to() {
    return [this](const std::string& subject, std::string_view data) { messages.emplace_back(subject, std::string(data)); };
  }
};

struct Fanned {
  bool binary;
  std::string message;
};

class HomeTest : public ::testing::Test {
 protected:
  RelayLimits limits;
  Clock::time_point now = Clock::now();
  Room room{RoomIdentity{"room-1", "abcdefgh", "", secret_digest("token"), kKey, 10}, limits, now};
  std::shared_ptr<FakePeer> host = std::make_shared<FakePeer>();
  std::vector<Fanned> fanned;
  Published published;

  void SetUp() override {
    room.set_fanout([this](bool binary, const std::shared_ptr<const std::string>& message) { fanned.push_back({binary, *message}); });
    ASSERT_TRUE(room.host_hello(host, json{{"type", "host"}, {"token", "token"}, {"protocol", 2}}));
  }

  // A viewer admitted by the host; remote ones get the id their node chose.
  std::string admit(const std::shared_ptr<Peer>& peer, std::string id = {}) {
    id = room.viewer_opened(peer, now, id);
    room.viewer_text(id, json{{"type", "join"}, {"publicKey", kKey}, {"proof", kProof}}, now);
    room.host_text(json{{"type", "acceptBatch"}, {"entries", {{{"viewerId", id}, {"keyBox", "box"}, {"proof", kProof}}}}}, now);
    return id;
  }
};

TEST_F(HomeTest, BroadcastsReachRemoteViewersOnceAndTheirOwnMessagesOneByOne) {
  auto local = std::make_shared<FakePeer>();
  admit(local);
  room.host_binary(chunk(1, 0, 1));
  EXPECT_EQ(local->binaries.size(), 1u);
  EXPECT_TRUE(fanned.empty()) << "no remote viewer, nothing for the other nodes";

  std::vector<std::shared_ptr<RemotePeer>> remote;
  for (const char* id : {"v1", "v2", "v3"}) {
    remote.push_back(std::make_shared<RemotePeer>("node-b", std::string("q.room.room-1.v.node-b.") + id, published.to()));
    EXPECT_EQ(admit(remote.back(), id), id) << "the id its node chose";
  }
  // Each remote viewer got its greeting and key box through its own subject.
  for (const char* id : {"v1", "v2", "v3"}) {
    std::vector<std::string> types;
    for (const auto& [subject, data] : published.messages)
      if (subject == std::string("q.room.room-1.v.node-b.") + id + ".text") types.push_back(json::parse(data)["type"]);
    EXPECT_EQ(types, (std::vector<std::string>{"room", "welcome"}));
  }
  fanned.clear();
  room.host_binary(chunk(2, 0, 1));
  room.host_text(json{{"type", "comment"}, {"text", "hello"}}, now);
  ASSERT_EQ(fanned.size(), 2u) << "one frame and one comment for all remote viewers together";
  EXPECT_TRUE(fanned[0].binary);
  EXPECT_EQ(fanned[0].message, chunk(2, 0, 1));
  EXPECT_EQ(json::parse(fanned[1].message)["text"], "hello");
  EXPECT_EQ(local->binaries.size(), 2u);

  // A node gone quiet takes its viewers with it: the host hears they left, the count drops.
  room.viewers_gone([](const Peer& peer) { return peer.remote(); });
  EXPECT_EQ(room.admitted_count(), 1u);
  EXPECT_EQ(host->of("left").size(), 3u);
  EXPECT_EQ(host->of("state").back()["viewers"], 1);

  // The end closes remote viewers on their own subjects too.
  published.messages.clear();
  admit(std::make_shared<RemotePeer>("node-c", "q.room.room-1.v.node-c.v4", published.to()), "v4");
  room.end("The show has ended");
  EXPECT_EQ(published.messages.back(), (std::pair<std::string, std::string>{"q.room.room-1.v.node-c.v4.close", "4000 The show has ended"}));
}

TEST(AudienceTest, AdmitsOnTheWelcomeAndKeepsEachViewersPlaceAndPace) {
  RelayLimits limits;
  limits.viewer_buffer_bytes = 1000;
  const auto now = Clock::now();
  Audience audience("room-1", "abcdefgh", "node-a", now);
  auto ann = std::make_shared<FakePeer>(), bea = std::make_shared<FakePeer>();
  audience.add("ann", ann, now);
  audience.add("bea", bea, now);
  const auto frame = [&](std::uint16_t index, std::uint16_t count, std::size_t bytes = 16) {
    audience.frame(std::make_shared<const std::string>(chunk(1, index, count, bytes)), limits);
  };

  audience.to_viewer("ann", json{{"type", "room"}, {"viewerId", "ann"}}.dump());
  frame(0, 1);
  EXPECT_TRUE(ann->binaries.empty()) << "not admitted yet";
  audience.to_viewer("ann", json{{"type", "welcome"}, {"keyBox", "box"}}.dump());
  frame(1, 2);
  EXPECT_TRUE(ann->binaries.empty()) << "the middle of a frame is of no use";
  frame(0, 2);
  frame(1, 2);
  EXPECT_EQ(ann->binaries.size(), 2u);
  EXPECT_TRUE(bea->binaries.empty());
  EXPECT_EQ(ann->of("room").size(), 1u);
  EXPECT_TRUE(bea->texts.empty()) << "what is one viewer's own reaches that viewer alone";

  audience.broadcast_text(std::make_shared<const std::string>(json{{"type", "state"}, {"viewers", 1}}.dump()));
  EXPECT_EQ(ann->of("state").size(), 1u);
  EXPECT_TRUE(bea->of("state").empty()) << "broadcasts are for admitted viewers";

  // A viewer that cannot keep up is let go here, as on the home.
  ann->waiting = 990;
  frame(0, 1);
  EXPECT_EQ(ann->closed, CloseCode::too_slow);

  // The home's refusal arrives with its code; a viewer never greeted is told to try again.
  audience.close_viewer("bea", "4002 The room is locked");
  EXPECT_EQ(bea->closed, CloseCode::locked);
  auto cat = std::make_shared<FakePeer>();
  audience.add("cat", cat, now);
  audience.expire_ungreeted(now + std::chrono::seconds(1), std::chrono::seconds(5));
  EXPECT_FALSE(cat->closed);
  audience.expire_ungreeted(now + std::chrono::seconds(6), std::chrono::seconds(5));
  EXPECT_EQ(cat->closed, CloseCode::not_live);
}

}  // namespace
}  // namespace quillary::relay
