// The relay's rooms without sockets: what a host and its viewers may do, what the service
// enforces itself, and how each kind of bad input is refused while the room keeps working.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "relay/ids.hpp"
#include "relay/relay.hpp"
#include "relay/text_limits.hpp"
#include "relay/fake_peer.hpp"

namespace quillary::relay {
namespace {

using nlohmann::json;

// One viewer's end of a connection. The link is null when the relay refuses the viewer at opening,
// and then only the peer's close code tells why. The id comes from the room greeting, so asking
// for it before a greeting throws.
struct Viewer {
  std::shared_ptr<FakePeer> peer = std::make_shared<FakePeer>();
  std::shared_ptr<Link> link;
  std::string id() const { return peer->of("room").at(0)["viewerId"]; }
};

class RoomTest : public ::testing::Test {
 protected:
  // The limits have to be settled before the relay is built, hence the lambda called in place. The
  // raised burst keeps the creation limit out of tests that are about something else.
  Relay relay{[] {
    RelayLimits limits;
    limits.create_burst = 1000;
    return limits;
  }()};
  // The room tests pass this one instant to every call and never move it on, so whatever the relay
  // measures by the given time sees no time go by.
  Clock::time_point now = Clock::now();
  CreatedRoom room;
  std::shared_ptr<FakePeer> host = std::make_shared<FakePeer>();
  std::shared_ptr<Link> host_link;

  void SetUp() override { open_room(3); }

  // Creates a room for the given number of viewers and says hello as its host with the owner
  // token. A failed ASSERT returns from this function only, but because SetUp calls it, GoogleTest
  // then skips the test body.
  void open_room(int size) {
    auto created = relay.create(json{{"publicKey", kKey}, {"protocol", 2}, {"autoApprove", true}, {"maxViewers", size}}.dump(), "127.0.0.1", now);
    ASSERT_TRUE(created) << created.error().message;
    room = *created;
    host = std::make_shared<FakePeer>();
    host_link = relay.open(Relay::Role::host, room.room_id, host, now);
    ASSERT_TRUE(host_link);
    host_link->text(json{{"type", "host"}, {"token", room.owner_token}, {"protocol", 2}}.dump(), now);
  }

  // Opens with the code split by a hyphen, as in abcd-efgh, so each viewer also exercises the
  // code's normal form. A refused viewer has no link, so the join is skipped and the caller reads
  // the close code from the peer.
  Viewer viewer(bool join = true) {
    Viewer v;
    v.link = relay.open(Relay::Role::viewer, room.code.substr(0, 4) + "-" + room.code.substr(4), v.peer, now);
    if (v.link && join) v.link->text(json{{"type", "join"}, {"publicKey", kKey}, {"proof", kProof}}.dump(), now);
    return v;
  }

  // Takes a viewer through the whole handshake: greeting, join, then the host's accept. The accept
  // names the id from the greeting, so this works only while the room has a place and is not
  // locked.
  Viewer admitted() {
    Viewer v = viewer();
    host_link->text(json{{"type", "acceptBatch"}, {"entries", {{{"viewerId", v.id()}, {"keyBox", "box"}, {"proof", kProof}}}}}.dump(), now);
    return v;
  }
};

TEST_F(RoomTest, HostIsGreetedAndViewersAreAdmittedOnlyByTheHost) {
  EXPECT_EQ(host->of("ready").size(), 1u);
  EXPECT_EQ(room.code.size(), 8u);
  Viewer v = viewer();
  const json hello = v.peer->of("room").at(0);
  EXPECT_EQ(hello["roomId"], room.room_id);
  EXPECT_EQ(hello["hostKey"], kKey);
  const json request = host->of("request").at(0);
  // Comparing the whole object also catches a field too many, not just a missing one.
  EXPECT_EQ(request, (json{{"type", "request"}, {"viewerId", v.id()}, {"publicKey", kKey}, {"proof", kProof}}));
  // Frames reach admitted viewers only, from the start of a frame.
  host_link->binary(chunk(1, 0, 1), now);
  // The viewer has joined but the host has not accepted it, so this complete one-chunk frame must
  // pass it by.
  EXPECT_TRUE(v.peer->binaries.empty());
  host_link->text(json{{"type", "acceptBatch"}, {"entries", {{{"viewerId", v.id()}, {"keyBox", "box"}, {"proof", kProof}}}}}.dump(), now);
  EXPECT_EQ(v.peer->of("welcome").at(0), (json{{"type", "welcome"}, {"keyBox", "box"}, {"proof", kProof}}));
  EXPECT_EQ(host->of("refresh").size(), 1u) << "a newcomer needs a full scene";
  EXPECT_EQ(host->of("state").back()["viewers"], 1);
  // Index 1 of 2 is the second half of a frame whose start this viewer did not get.
  host_link->binary(chunk(2, 1, 2), now);
  EXPECT_TRUE(v.peer->binaries.empty()) << "the middle of a frame is of no use";
  host_link->binary(chunk(3, 0, 1), now);
  // Exactly one: neither the frame sent before admission nor the half frame was kept back and
  // delivered late.
  EXPECT_EQ(v.peer->binaries.size(), 1u);
}

// The tokens tried are a wrong word, the right one without its first character, and an empty one.
// After that even the right token is refused, because the room already has a connected host.
TEST_F(RoomTest, WrongOwnerTokenOrASecondHostIsRefused) {
  for (const std::string& token : {std::string("wrong"), room.owner_token.substr(1), std::string()}) {
    auto intruder = std::make_shared<FakePeer>();
    auto link = relay.open(Relay::Role::host, room.room_id, intruder, now);
    link->text(json{{"type", "host"}, {"token", token}, {"protocol", 2}}.dump(), now);
    EXPECT_EQ(intruder->closed, CloseCode::not_owner) << token;
    EXPECT_TRUE(intruder->of("ready").empty());
  }
  auto second = std::make_shared<FakePeer>();
  relay.open(Relay::Role::host, room.room_id, second, now)->text(json{{"type", "host"}, {"token", room.owner_token}, {"protocol", 2}}.dump(), now);
  EXPECT_EQ(second->closed, CloseCode::not_owner);
  EXPECT_FALSE(host->closed) << "the real host keeps its room";
}

// A string, an array and null stand where the protocol number belongs. The fixture's room already
// has a host and would answer not_owner, so this needs a room of its own. The loop reuses that
// room, so a refused hello must leave it open for the next one.
TEST_F(RoomTest, AHostHelloOfTheWrongShapeIsRefusedNotThrown) {
  auto created = relay.create(json{{"publicKey", kKey}, {"protocol", 2}}.dump(), "127.0.0.1", now);
  ASSERT_TRUE(created);
  for (const json& protocol : {json("2"), json::array({2}), json(nullptr)}) {
    auto peer = std::make_shared<FakePeer>();
    auto link = relay.open(Relay::Role::host, created->room_id, peer, now);
    ASSERT_NO_THROW(link->text(json{{"type", "host"}, {"token", created->owner_token}, {"protocol", protocol}}.dump(), now));
    EXPECT_EQ(peer->closed, CloseCode::bad_request) << protocol;
  }
}

TEST_F(RoomTest, SizeLockAndPauseAreEnforcedByTheService) {
  Viewer a = admitted(), b = admitted(), c = viewer();
  // The room holds three: two admitted viewers and one still waiting. The fourth is refused, so
  // waiting viewers take up places too.
  Viewer over = viewer();
  EXPECT_EQ(over.peer->closed, CloseCode::full);
  host_link->text(R"({"type":"lock","value":true})", now);
  // One viewer leaves first, so that a full room cannot be the reason the next one is refused.
  c.link->closed(now);
  Viewer late = viewer();
  EXPECT_EQ(late.peer->closed, CloseCode::locked);
  EXPECT_EQ(a.peer->of("state").back()["locked"], true);

  host_link->text(R"({"type":"pause","value":true})", now);
  host_link->binary(chunk(5, 0, 1), now);
  EXPECT_TRUE(a.peer->binaries.empty()) << "nothing reaches viewers while paused";
  host_link->text(R"({"type":"pause","value":false})", now);
  host_link->binary(chunk(6, 0, 1), now);
  // One and not two: the frame sent during the pause was dropped, not saved up for the resume.
  EXPECT_EQ(a.peer->binaries.size(), 1u);
  EXPECT_EQ(b.peer->binaries.size(), 1u);
}

TEST_F(RoomTest, CommentsAreClippedRateLimitedAndOnlyTheHostsSayFromHost) {
  Viewer a = admitted(), b = admitted();
  // Every field is one the service must change: the spaces go, 130 characters become 120, the
  // author's 30 become 24, and the viewer's claim to be the host is overwritten with false.
  a.link->text(json{{"type", "comment"}, {"text", "  " + std::string(130, 'x') + "  "}, {"author", std::string(30, 'n')}, {"fromHost", true}}.dump(), now);
  const json got = b.peer->of("comment").at(0);
  EXPECT_EQ(got["text"], std::string(120, 'x'));
  EXPECT_EQ(got["author"], std::string(24, 'n'));
  EXPECT_EQ(got["fromHost"], false);
  EXPECT_EQ(host->of("comment").size(), 1u);
  // Characters, not bytes.
  std::string accented;
  for (int i = 0; i < 130; ++i) accented += "é";
  a.link->text(json{{"type", "comment"}, {"text", accented}}.dump(), now);
  // Each é takes two bytes in UTF-8, so 120 characters are 240 bytes; a cut by bytes would leave
  // 120.
  EXPECT_EQ(b.peer->of("comment").at(1)["text"].get<std::string>().size(), 240u);
  // Ten more comments at the same instant. Two were delivered before them and the total must stay
  // below eight, so at most five of these get through. The sender gets an error but keeps its
  // connection.
  for (int i = 0; i < 10; ++i) a.link->text(R"({"type":"comment","text":"spam"})", now);
  EXPECT_LT(b.peer->of("comment").size(), 8u);
  EXPECT_FALSE(a.peer->of("error").empty());
  EXPECT_FALSE(a.peer->closed);
  host_link->text(R"({"type":"comment","text":"Thanks","author":"Host"})", now);
  EXPECT_EQ(b.peer->of("comment").back()["fromHost"], true);
  Viewer waiting = viewer();
  waiting.link->text(R"({"type":"comment","text":"let me in"})", now);
  // The host's own comment comes back to it, so it is the last one there unless the waiting
  // viewer's slipped through.
  EXPECT_EQ(host->of("comment").back()["text"], "Thanks") << "only admitted viewers comment";
}

TEST_F(RoomTest, BadInputGetsAClearRefusalAndTheRoomKeepsWorking) {
  Viewer a = admitted();
  // One bad message and its expected outcome: with no close code the sender gets exactly one error
  // and stays connected, otherwise it is closed with that code.
  struct Case {
    const char* what;
    bool from_host;
    std::string data;
    bool binary;
    std::optional<CloseCode> closes;
  };
  const std::vector<Case> cases = {
      {"bad JSON", false, "{not json", false, std::nullopt},
      {"not an object", false, "[1,2]", false, std::nullopt},
      {"unknown type", false, R"({"type":"takeOver"})", false, std::nullopt},
      {"join twice", false, R"({"type":"join","publicKey":"AAAA","proof":"pppp"})", false, std::nullopt},
      {"host bad JSON", true, "{{", false, std::nullopt},
      {"host unknown type", true, R"({"type":"shutdown"})", false, std::nullopt},
      {"host non-boolean pause", true, R"({"type":"pause","value":"yes"})", false, std::nullopt},
      {"host comment of the wrong kinds", true, R"({"type":"comment","text":["a"],"author":7,"danmaku":"no"})", false, std::nullopt},
      {"viewer comment of the wrong kinds", false, R"({"type":"comment","text":{"a":1}})", false, std::nullopt},
      {"host eleven entries", true, json{{"type", "acceptBatch"}, {"entries", json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})}}.dump(), false, std::nullopt},
      {"host short chunk", true, "abc", true, std::nullopt},
      {"host chunk index past count", true, chunk(9, 3, 2), true, std::nullopt},
      {"host too many chunks", true, chunk(9, 0, 500), true, std::nullopt},
      {"oversize text", false, std::string(20000, ' '), false, CloseCode::too_big},
      {"viewer frame", false, chunk(1, 0, 1), true, CloseCode::unsupported},
  };
  for (const Case& c : cases) {
    // Viewer cases each get a fresh admitted viewer, since some of them end with a close. Host
    // cases share the one host, and their viewer stays an empty placeholder.
    Viewer sender = c.from_host ? Viewer{} : admitted();
    auto& peer = c.from_host ? *host : *sender.peer;
    auto& link = c.from_host ? *host_link : *sender.link;
    // The host's errors pile up from case to case, so only the increase counts.
    const std::size_t errors = peer.of("error").size();
    c.binary ? link.binary(c.data, now) : link.text(c.data, now);
    if (c.closes) {
      EXPECT_EQ(peer.closed, c.closes) << c.what;
    } else {
      EXPECT_FALSE(peer.closed) << c.what;
      EXPECT_EQ(peer.of("error").size(), errors + 1) << c.what;
    }
    // Frees the place again. The room holds three and one viewer stays throughout, so without this
    // the third viewer case would find it full.
    if (!c.from_host) sender.link->closed(now);
  }
  // The room still forwards frames and comments.
  host_link->binary(chunk(20, 0, 1), now);
  // The count starts from zero, so this also proves that none of the malformed chunks above was
  // forwarded.
  EXPECT_EQ(a.peer->binaries.size(), 1u);
  host_link->text(R"({"type":"comment","text":"still here"})", now);
  EXPECT_EQ(a.peer->of("comment").back()["text"], "still here");
}

TEST_F(RoomTest, AFloodClosesTheSenderOnly) {
  Viewer a = admitted(), b = admitted();
  // Stops at the close; if a hundred messages at one instant do not bring it about, the next check
  // fails on the empty code.
  for (int i = 0; i < 100 && !a.peer->closed; ++i) a.link->text(R"({"type":"refresh"})", now);
  EXPECT_EQ(a.peer->closed, CloseCode::flood);
  EXPECT_FALSE(b.peer->closed);
  host_link->binary(chunk(1, 0, 1), now);
  EXPECT_EQ(b.peer->binaries.size(), 1u);
}

TEST_F(RoomTest, ASlowViewerIsLetGoInsteadOfBuffering) {
  Viewer slow = admitted(), quick = admitted();
  // The backlog already stands at the limit, so even a 24-byte chunk goes over it. The other
  // viewer must still get the same frame.
  slow.peer->waiting = relay.limits().viewer_buffer_bytes;
  host_link->binary(chunk(1, 0, 1), now);
  EXPECT_EQ(slow.peer->closed, CloseCode::too_slow);
  EXPECT_EQ(quick.peer->binaries.size(), 1u);
}

// The host's disconnect closes admitted and waiting viewers alike and removes the room at once,
// without a sweep. Its code then leads nowhere, so a latecomer gets no link at all.
TEST_F(RoomTest, RoomsEndWithTheirHost) {
  Viewer a = admitted(), b = viewer();
  host_link->closed(now);
  EXPECT_EQ(a.peer->closed, CloseCode::ended);
  EXPECT_EQ(b.peer->closed, CloseCode::ended);
  EXPECT_EQ(relay.room_count(), 0u);
  Viewer late = viewer();
  EXPECT_EQ(late.peer->closed, CloseCode::no_room);
  EXPECT_FALSE(late.link);
}

TEST_F(RoomTest, AViewerLeavingIsToldToTheHost) {
  Viewer a = viewer();
  const std::string id = a.id();
  a.link->closed(now);
  EXPECT_EQ(host->of("left").at(0)["viewerId"], id);
  // An accept for a viewer that has gone changes nothing.
  host_link->text(json{{"type", "acceptBatch"}, {"entries", {{{"viewerId", id}, {"keyBox", "box"}}}}}.dump(), now);
  // The viewer left before it was accepted, so a late accept must not raise the count above zero.
  EXPECT_EQ(host->of("state").back()["viewers"], 0);
}

// Time is an argument of the sweep, so the test steps past the limit without sleeping: at half the
// time the room stays, one second past it the room is gone.
TEST(Relay, RoomsNobodyHostsExpire) {
  RelayLimits limits;
  Relay relay(limits);
  const auto start = Clock::now();
  ASSERT_TRUE(relay.create(json{{"publicKey", kKey}, {"protocol", 2}}.dump(), "a", start));
  relay.sweep(start + limits.unhosted_time / 2);
  EXPECT_EQ(relay.room_count(), 1u);
  relay.sweep(start + limits.unhosted_time + std::chrono::seconds(1));
  EXPECT_EQ(relay.room_count(), 0u);
}

TEST(Relay, CreationRefusesBadRequestsAndLimitsEachClient) {
  RelayLimits limits;
  limits.create_burst = 2;
  limits.max_room_size = 100;
  Relay relay(limits);
  const auto now = Clock::now();
  // These are an empty body, an array, a key with a character outside base64url, an older
  // protocol, and a size that is a word or zero. All six come from the client that later creates
  // two rooms on a burst of two, so a refused request must not use up the allowance.
  for (const std::string body : {"", "[]", "{\"publicKey\":\"a+b\",\"protocol\":2}", "{\"publicKey\":\"abc\",\"protocol\":1}",
                                 "{\"publicKey\":\"abc\",\"protocol\":2,\"maxViewers\":\"many\"}",
                                 "{\"publicKey\":\"abc\",\"protocol\":2,\"maxViewers\":0}"}) {
    auto refused = relay.create(body, "a", now);
    ASSERT_FALSE(refused) << body;
    EXPECT_EQ(refused.error().status, 400) << body;
  }
  // Too large a size is lowered to the cap, here from 100000 to 100, whereas zero is refused.
  auto big = relay.create(R"({"publicKey":"abc","protocol":2,"maxViewers":100000})", "a", now);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->max_viewers, 100u) << "the service's cap wins";
  ASSERT_TRUE(relay.create(R"({"publicKey":"abc","protocol":2})", "a", now));
  auto third = relay.create(R"({"publicKey":"abc","protocol":2})", "a", now);
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error().status, 429);
  EXPECT_TRUE(relay.create(R"({"publicKey":"abc","protocol":2})", "b", now)) << "another client is not held back";
}

TEST(RelayIds, CodesTokensAndSecrets) {
  const std::string code = random_code();
  EXPECT_EQ(normal_code(code.substr(0, 4) + "-" + code.substr(4)), code);
  EXPECT_EQ(normal_code("ABCD-EFGH"), "abcdefgh");
  // In turn: a character short, a character long, a digit that codes do not use, a stray slash,
  // and nothing at all.
  for (std::string_view bad : {"abcd-efg", "abcd-efgh1", "abcd-efg0", "ab/cd-efgh", ""}) EXPECT_EQ(normal_code(bad), "") << bad;
  EXPECT_TRUE(is_base64url(random_token(32), 64));
  EXPECT_NE(random_token(32), random_token(32));
  EXPECT_TRUE(same_secret("token", "token"));
  EXPECT_FALSE(same_secret("token", "tokem"));
  EXPECT_FALSE(same_secret("tok", "token"));
  EXPECT_EQ(random_uuid().size(), 36u);
  // Position 14 is the version digit of a UUID, after eight digits, a hyphen, four digits and
  // another hyphen; 4 marks a random one.
  EXPECT_EQ(random_uuid()[14], '4');
}

// Outer spaces go and the length counts characters: three of the Japanese ones are nine bytes, and
// none may be cut in half.
TEST(RelayText, ClipsByCharacters) {
  EXPECT_EQ(clip_text("  hi  ", 10), "hi");
  EXPECT_EQ(clip_text("日本語テキスト", 3), "日本語");
  EXPECT_EQ(clip_text("   ", 10), "");
}

}  // namespace
}  // namespace quillary::relay
