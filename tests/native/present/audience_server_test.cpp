// The LAN audience server over real HTTP on 127.0.0.1, started through "start_show".
#include <chrono>
#include <cstdlib>
#include <future>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "present/audience_routes.hpp"
#include "support/http_client.hpp"
#include "support/invoke.hpp"
#include "support/peer.hpp"

namespace quillary {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::http_exchange;
using testing::http_request;
using Clock = std::chrono::steady_clock;

// Each test runs its own app and server. SetUp starts a network show and takes the id and the
// address out of the invitation. The id doubles as the bearer token, and authority, the
// "host:port" pair, is what the Host header has to equal.
struct AudienceServerTest : ::testing::Test {
  testing::FakeHost host;
  App app{host};
  std::string id, authority;
  std::uint16_t port = 0;

  void SetUp() override {
    // Set before start_show so that the show binds to loopback; the last argument replaces a value
    // already in the environment.
    setenv("QUILLARY_LAN_BIND", "127.0.0.1", 1);
    json started = value("start_show", {{"network", true}, {"screen", nullptr}});
    id = started["id"];
    const std::string invitation = started["invitation"];
    // A failed ASSERT here leaves SetUp and gtest then skips the test body, so no test runs on a
    // half-read invitation.
    ASSERT_TRUE(invitation.starts_with("http://127.0.0.1:")) << invitation;
    ASSERT_TRUE(invitation.ends_with("/#" + id)) << invitation;
    authority = invitation.substr(7, invitation.find('/', 7) - 7);
    port = static_cast<std::uint16_t>(std::stoi(authority.substr(authority.find(':') + 1)));
    EXPECT_TRUE(host.windows.empty()) << "a LAN show opens no window";
  }
  // Runs a command as the main window. A failed command is recorded by EXPECT but does not stop
  // the test, and the caller gets a null json, the same value as from a command that succeeds with
  // null.
  json value(const std::string& name, json args = json::object()) {
    auto reply = testing::invoke_and_wait(app, host, "main", name, std::move(args));
    EXPECT_TRUE(reply) << name << ": " << (reply ? "" : reply.error());
    return reply ? json::parse(*reply) : json();
  }
  void publish(json packet) { value("publish_audience_update", {{"id", id}, {"update", std::move(packet)}}); }
  // A reset packet can open a show, since it needs no earlier revision; tests that send a delta
  // publish this one first.
  void publish_full(std::uint64_t revision) {
    publish({{"revision", revision}, {"reset", true}, {"objects", json::object()}, {"order", json::array()},
             {"view", {{"zoom", 1}}}});
  }
  std::string bearer() const { return "Bearer " + id; }
  // The port decides where the connection goes and authority only fills the Host header, which is
  // why the Host test calls http_exchange itself with other names.
  testing::HttpAnswer get(const std::string& target, std::vector<std::pair<std::string, std::string>> headers = {}) {
    return http_exchange(port, http_request("GET", target, authority, headers));
  }
  testing::HttpAnswer scene(const std::string& viewer, const std::string& query = "") {
    return get("/scene" + query, {{"Authorization", bearer()}, {"X-Viewer-Id", viewer}});
  }
  // Each post from a viewer of its own unless one is named: one viewer may only post so often.
  testing::HttpAnswer comment(const std::string& body, std::optional<std::string> viewer = std::nullopt) {
    static int posted = 0;
    // The counter is static, so generated ids stay distinct for the whole run. value_or evaluates
    // its argument even when a viewer is named, so numbers may be skipped; only their being
    // different matters.
    return http_exchange(port, http_request("POST", "/comment", authority,
                                            {{"Authorization", bearer()}, {"X-Viewer-Id", viewer.value_or("poster-" + std::to_string(++posted))}},
                                            body));
  }
};

TEST_F(AudienceServerTest, HostMustNameTheServerExactly) {
  // Three near misses: the right port under another name, the right port under another loopback
  // address, and the right address without its port.
  for (const std::string& bad : std::vector<std::string>{"localhost:" + std::to_string(port), "127.0.0.2:" + std::to_string(port), "127.0.0.1"}) {
    auto answer = http_exchange(port, http_request("GET", "/", bad));
    EXPECT_EQ(answer.status, 403) << bad;
    EXPECT_EQ(answer.body, "");
    EXPECT_EQ(answer.header("Cache-Control"), "<none>");
  }
  // Written out by hand to leave the Host header out altogether.
  auto missing = http_exchange(port, "GET / HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(missing.status, 403);

  auto page = get("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page.header("Cache-Control"), "no-store");
  EXPECT_EQ(page.header("Referrer-Policy"), "no-referrer");
  EXPECT_NE(page.body.find("viewer.js"), std::string::npos);
  EXPECT_EQ(page.header("Content-Security-Policy"), kViewerPolicy);
  // The last request has no token and is refused, so the loop also checks that nosniff is sent
  // with a 403, not just with served files.
  for (const auto& answer : {page, get("/viewer.js"), get("/viewer.css"), get("/scene")})
    EXPECT_EQ(answer.header("X-Content-Type-Options"), "nosniff") << answer.status;
  EXPECT_EQ(get("/viewer.js").header("Content-Type"), "text/javascript; charset=utf-8");
  // The query string plays no part in finding the file.
  EXPECT_EQ(get("/viewer.css?v=1").header("Content-Type"), "text/css; charset=utf-8");
  EXPECT_EQ(get("/audience.html").status, 403) << "only the viewer's files are served";
  EXPECT_EQ(http_exchange(port, http_request("DELETE", "/", authority)).status, 403);
}

TEST_F(AudienceServerTest, DataRoutesNeedTheExactTokenAndAViewerId) {
  // With revision 1 published, a request that passes the checks has a scene to fetch and gets 200,
  // which sets it apart from the refusals.
  publish_full(1);
  EXPECT_EQ(get("/scene", {{"X-Viewer-Id", "v"}}).status, 403);
  // The whole header value is compared: one extra character fails, and so does the scheme in lower
  // case on the next line.
  EXPECT_EQ(get("/scene", {{"Authorization", "Bearer " + id + "x"}, {"X-Viewer-Id", "v"}}).status, 403);
  EXPECT_EQ(get("/scene", {{"Authorization", "bearer " + id}, {"X-Viewer-Id", "v"}}).status, 403);
  EXPECT_EQ(get("/comments").status, 403);
  EXPECT_EQ(http_exchange(port, http_request("POST", "/comment", authority, {}, R"({"text":"x"})")).status, 403);
  EXPECT_EQ(get("/scene", {{"Authorization", bearer()}}).status, 403) << "no viewer id";
  // 64 characters is the longest viewer id taken, and one more is refused like a missing id.
  EXPECT_EQ(scene(std::string(65, 'v')).status, 403);
  EXPECT_EQ(scene(std::string(64, 'v')).status, 200);
  EXPECT_EQ(get("/scene", {{"Authorization", "Bearer wrong"}, {"Authorization", bearer()}, {"X-Viewer-Id", "w"}}).status,
            200)
      << "any one Authorization header may carry the token";
}

TEST_F(AudienceServerTest, ANewViewerStartsFromTheFullSceneAndAnUpToDateOneWaits) {
  publish_full(1);
  publish({{"revision", 2}, {"reset", false}, {"view", {{"zoom", 2}}}});

  // since=42 is ahead of revision 2, yet a viewer not seen before gets the full scene. It comes as
  // a single reset packet already at revision 2, with the delta folded in.
  auto first = scene(" abc ", "?since=42");
  ASSERT_EQ(first.status, 200);
  json packets = json::parse(first.body);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0]["reset"], true);
  EXPECT_EQ(packets[0]["revision"], 2);
  EXPECT_EQ(first.header("X-Viewer-Count"), "1");
  EXPECT_EQ(first.header("Content-Type"), "application/json; charset=utf-8");

  auto behind = scene("abc", "?since=%2B1");  // malformed since counts as absent: 0
  EXPECT_EQ(json::parse(behind.body)[0]["reset"], true);
  // In a query a bare plus stands for a space and %2B for a real plus. So this value reads as 1
  // and brings just the delta to revision 2, while the one above reads as "+1", falls back to 0
  // and brings the full scene.
  auto delta = scene("abc", "?since=+1");
  EXPECT_EQ(json::parse(delta.body), json::parse(R"([{"reset":false,"revision":2,"view":{"zoom":2}}])"));

  const auto start = Clock::now();
  // Both numbers are current, so there is nothing to send and the server holds the request until
  // the poll runs out. The time check below shows that the 204 was not given at once.
  auto waited = scene("abc", "?since=2&commentSeq=0");  // " abc " was counted as "abc"
  EXPECT_GE(Clock::now() - start, 1900ms);
  EXPECT_EQ(waited.status, 204);
  EXPECT_EQ(waited.body, "");
  EXPECT_EQ(waited.header("X-Viewer-Count"), "1");
  EXPECT_EQ(waited.header("X-Comments-Enabled"), "1");
  EXPECT_EQ(waited.header("X-Comment-Seq"), "0");
  EXPECT_EQ(waited.header("Cache-Control"), "no-store");
  EXPECT_EQ(waited.header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(value("show_stats"), json({{"viewerCount", 1}}));
}

TEST_F(AudienceServerTest, ACommentWakesAWaitingPollAndReachesTheEditor) {
  publish_full(1);
  // Makes "v" a known viewer first; a new one would get the full scene with 200 at once instead of
  // waiting.
  ASSERT_EQ(scene("v").status, 200);
  auto waiting = std::async(std::launch::async, [&] {
    const auto start = Clock::now();
    auto answer = scene("v", "?since=1&commentSeq=0");
    return std::pair(answer, Clock::now() - start);
  });
  // Gives the poll time to reach the server. If the comment came first, the poll would be answered
  // for being behind and would show nothing about waking.
  std::this_thread::sleep_for(200ms);
  auto posted = comment(R"({"text":"  你好  ","author":" Ann ","danmaku":false})");
  ASSERT_EQ(posted.status, 200);
  json body = json::parse(posted.body);
  EXPECT_EQ(body["ok"], true);
  EXPECT_EQ(body["comment"]["text"], "你好");
  EXPECT_EQ(body["comment"]["author"], "Ann");
  EXPECT_EQ(body["comment"]["fromHost"], false);
  EXPECT_EQ(body["comment"]["danmaku"], false);
  // Compares the raw text because key order is lost in parsing: nlohmann::json sorts object keys
  // by default.
  EXPECT_EQ(posted.body.find(R"({"ok":true,"comment":{"id":1,"text")"), 0u) << posted.body;

  auto [answer, took] = waiting.get();
  EXPECT_LT(took, kLongPoll) << "the comment ended the wait, not the poll's time-out";
  EXPECT_EQ(answer.status, 204);
  // The woken poll has no scene to bring, hence 204. It carries just the new sequence number; the
  // comments themselves are fetched from /comments.
  EXPECT_EQ(answer.header("X-Comment-Seq"), "1");

  // The event reaches the editor apart from the HTTP answer, so the host is run until it shows up
  // before its contents are checked.
  ASSERT_TRUE(host.run_until([&] {
    for (auto& e : host.sent())
      if (e.event == "viewer-comment") return true;
    return false;
  }));
  for (auto& e : host.sent())
    if (e.event == "viewer-comment") {
      EXPECT_EQ(e.window, "main");
      EXPECT_EQ(e.payload["author"], "Ann");
    }
  auto behind = scene("v", "?since=1&commentSeq=0");
  EXPECT_EQ(behind.status, 204) << "a viewer behind on comments is answered at once";
}

TEST_F(AudienceServerTest, CommentsListAndPostLimits) {
  // The seven comments get ids 1 to 7, so since=5 leaves 6 and 7. A since that is not a number
  // counts as 0 and lists all seven. Listing needs the token but no viewer id.
  for (int i = 1; i <= 7; ++i) value("post_host_comment", {{"text", "c" + std::to_string(i)}});
  auto since5 = json::parse(get("/comments?since=5", {{"Authorization", bearer()}}).body);
  EXPECT_EQ(since5["enabled"], true);
  ASSERT_EQ(since5["comments"].size(), 2u);
  EXPECT_EQ(since5["comments"][0]["id"], 6);
  EXPECT_EQ(since5["comments"][1]["author"], "主持人");
  EXPECT_EQ(json::parse(get("/comments?since=abc", {{"Authorization", bearer()}}).body)["comments"].size(), 7u);

  // Refused in turn: text that is blank once trimmed, JSON cut off in the middle, a missing text,
  // a danmaku that is not a boolean, and a body of 3011 bytes.
  EXPECT_EQ(comment(R"({"text":"   "})").status, 400);
  EXPECT_EQ(comment(R"({"text":"x)").status, 400);
  EXPECT_EQ(comment(R"({"author":"x"})").status, 400);
  EXPECT_EQ(comment(R"({"text":"x","danmaku":"yes"})").status, 400);
  EXPECT_EQ(comment(R"({"text":")" + std::string(3000, 'a') + R"("})").status, 400);
  auto at_limit = comment(R"({"text":")" + std::string(2048 - 12, 'a') + R"("})");
  EXPECT_EQ(at_limit.status, 200) << "2048 bytes are accepted";
  // Long text within the body limit is cut, not refused: 2036 letters go in and 120 are kept. The
  // letters are ASCII, so size() counts characters here.
  EXPECT_EQ(json::parse(at_limit.body)["comment"]["text"].get<std::string>().size(), 120u);
  // A chunked body declares no length in the head. c00 is hexadecimal for 3072, the size of the
  // one chunk, and the 0 chunk ends the body.
  auto chunked = http_exchange(port, "POST /comment HTTP/1.1\r\nHost: " + authority + "\r\nAuthorization: " + bearer() +
                                         "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\nc00\r\n" +
                                         std::string(3072, 'a') + "\r\n0\r\n\r\n");
  EXPECT_EQ(chunked.status, 400);
}

TEST_F(AudienceServerTest, OneViewerCommentingTooFastIsRefusedWithoutStoringOrWakingAnyone) {
  // Uses up the whole allowance of one named viewer; the default ids would give every post an
  // allowance of its own.
  for (int i = 0; i < static_cast<int>(CommentRate::kBurst); ++i)
    EXPECT_EQ(comment(R"({"text":"hi"})", "eager").status, 200) << i;
  publish_full(1);
  ASSERT_EQ(scene("watcher").status, 200);
  // The watcher states the sequence number reached by the burst, so it is up to date and waits. A
  // stored seventh-hour extra would show as a higher number in its answer.
  auto waiting = std::async(std::launch::async, [&] { return scene("watcher", "?since=1&commentSeq=" + std::to_string(int(CommentRate::kBurst))); });
  EXPECT_EQ(comment(R"({"text":"one more"})", "eager").status, 429);
  // The poll has to be collected before "patient" posts below, because that accepted comment would
  // raise the sequence and wake it.
  EXPECT_EQ(waiting.get().header("X-Comment-Seq"), std::to_string(int(CommentRate::kBurst))) << "no new comment woke the poll";
  EXPECT_EQ(json::parse(get("/comments", {{"Authorization", bearer()}}).body)["comments"].size(), CommentRate::kBurst);
  EXPECT_EQ(comment(R"({"text":"me too"})", "patient").status, 200) << "other viewers still comment";
}

TEST(CommentRate, AFewAtOnceThenOneEveryTwoSecondsAndTheTableStaysBounded) {
  CommentRate rate;
  // Times are passed in, so the test moves the clock by hand and needs no sleeping.
  const auto t0 = CommentRate::Clock::time_point{} + std::chrono::hours(1);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(rate.admit("a", t0)) << i;
  // Five posts at t0 empty the allowance. At 1.9 s none is back yet, at 2.1 s one is and gets
  // spent, and at 2.2 s the next is still far off. The refused try at 1.9 s costs nothing, or the
  // one at 2.1 s would fail.
  EXPECT_FALSE(rate.admit("a", t0));
  EXPECT_FALSE(rate.admit("a", t0 + 1900ms));
  EXPECT_TRUE(rate.admit("a", t0 + 2100ms));
  EXPECT_FALSE(rate.admit("a", t0 + 2200ms));
  EXPECT_TRUE(rate.admit("b", t0));

  // A full table forgets the viewers that are back to their whole allowance, and only those.
  for (std::size_t i = 0; i < CommentRate::kViewers; ++i)
    while (rate.admit("busy" + std::to_string(i), t0)) {
    }
  EXPECT_FALSE(rate.admit("newcomer", t0)) << "every remembered viewer is still spending";
  EXPECT_TRUE(rate.admit("newcomer", t0 + 60s));
}

TEST_F(AudienceServerTest, StopAnswersWaitingPollsWith403AndClosesThePort) {
  publish_full(1);
  // The viewer must be known and up to date, or the request below would be answered at once with
  // 200.
  ASSERT_EQ(scene("v").status, 200);
  auto waiting = std::async(std::launch::async, [&] { return scene("v", "?since=1"); });
  // The poll has to be waiting when the show stops; started later, it would find the port closed
  // and get status 0 instead of 403.
  std::this_thread::sleep_for(300ms);
  value("stop_show");
  EXPECT_EQ(waiting.get().status, 403) << "a time-out would have answered 204";
  EXPECT_EQ(get("/").status, 0) << "the port no longer accepts connections";
  EXPECT_EQ(value("show_stats"), json(nullptr));
  EXPECT_EQ(value("publish_audience_update", {{"id", id}, {"update", json::object()}}), json(nullptr))
      << "updates of an ended show are dropped";
}

struct AbuseCase {
  const char* what;
  std::string request;  // "{host}" and "{token}" stand for the real ones
  std::string status_line;
};

TEST_F(AudienceServerTest, TheHeadDecidesBeforeAnyBodyIsReadAndABodyIsNeverARequest) {
  // A complete request with the real token: if the server took body bytes for a new request, this
  // one would earn an answer of its own.
  const std::string hidden = "GET /comments HTTP/1.1\r\nHost: {host}\r\nAuthorization: Bearer {token}\r\n\r\n";
  // The first two cases announce 1 MiB and send none of it, so a server that waited for the body
  // would not answer. Their statuses also show the order of the checks: without the token it is
  // 403, and only with it does the length matter and give 400.
  const std::vector<AbuseCase> cases{
      {"a large comment without the token, body never sent",
       "POST /comment HTTP/1.1\r\nHost: {host}\r\nContent-Length: 1048576\r\n\r\n", "HTTP/1.1 403"},
      {"a large comment with the token, body never sent",
       "POST /comment HTTP/1.1\r\nHost: {host}\r\nAuthorization: Bearer {token}\r\nContent-Length: 1048576\r\n\r\n",
       "HTTP/1.1 400"},
      {"a refused post hiding a request in its body",
       "POST /comment HTTP/1.1\r\nHost: {host}\r\nContent-Length: " + std::to_string(hidden.size()) + "\r\n\r\n" +
           hidden,
       "HTTP/1.1 403"},
      {"a page request carrying a body that hides a request",
       "GET / HTTP/1.1\r\nHost: {host}\r\nContent-Length: " + std::to_string(hidden.size()) + "\r\n\r\n" + hidden,
       "HTTP/1.1 200"},
  };
  for (const auto& c : cases) {
    // The braces are escaped because a bare one starts a repeat count in a regex.
    std::string request = std::regex_replace(c.request, std::regex("\\{host\\}"), authority);
    request = std::regex_replace(request, std::regex("\\{token\\}"), id);
    testing::Peer peer(port);
    peer.send(request);
    // Asks for two answers although one is expected, so that an answer to the hidden request would
    // be seen and counted below.
    auto received = peer.read_answers(2, 10s);
    EXPECT_TRUE(received.text.starts_with(c.status_line)) << c.what << ": " << received.text.substr(0, 40);
    EXPECT_EQ(testing::Peer::complete_answers(received.text), 1u) << c.what;
    EXPECT_TRUE(received.closed) << c.what << ": the unread body ends the connection";
  }
}

TEST_F(AudienceServerTest, StopShowDoesNotWaitForASlowViewer) {
  publish_full(1);
  testing::Peer slow(port, 4096);
  std::string pipelined;
  // All 200 requests go out on one connection without waiting for answers, and nothing is read
  // until the end of the test. A stop_show that waited for this viewer to take its answers would
  // hang.
  for (int i = 0; i < 200; ++i) pipelined += "GET /viewer.js HTTP/1.1\r\nHost: " + authority + "\r\n\r\n";
  slow.send(pipelined);
  std::this_thread::sleep_for(300ms);  // answers pile up unread
  value("stop_show");
  EXPECT_EQ(get("/").status, 0) << "the port no longer accepts connections";
  EXPECT_TRUE(slow.read_until_closed(5s).closed);
}

TEST_F(AudienceServerTest, PublishErrorsReachTheEditor) {
  // Calls the command directly because value() would record the expected error as a failure. The
  // first packet is a delta with no full scene before it, so revision 1 has nothing to continue.
  auto reply = testing::invoke_and_wait(app, host, "main", "publish_audience_update",
                                        {{"id", id}, {"update", {{"revision", 1}, {"reset", false}}}});
  EXPECT_EQ(reply ? "" : reply.error(), "画布更新版本不连续");
}

}  // namespace
}  // namespace quillary
