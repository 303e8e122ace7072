// The shared HTTP server layer against raw peers on 127.0.0.1: what a peer that connects and
// waits, sends slowly, sends too much, hides a request in a body or stops reading can cost it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include "net/http_server.hpp"
#include "net/shared_response.hpp"
#include "support/peer.hpp"

namespace quillary::net {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using namespace std::chrono_literals;
using testing::Peer;
using Clock = std::chrono::steady_clock;

Response text(std::string body) { return Response(http::status::ok, std::move(body)); }

std::string get(std::string_view target, std::string_view extra = "") {
  return "GET " + std::string(target) + " HTTP/1.1\r\nHost: t\r\n" + std::string(extra) + "\r\n";
}

// Answers "/" with "ok"; "/echo" with its body (at most 64 bytes) or "none"; "/refuse" with 403
// before any of the body; "/big" with 32 MiB; "/hold" only when released.
struct Server : ::testing::Test {
  asio::thread_pool pool{2};
  ServerLimits limits{.max_connections = 16, .head_time = 300ms, .body_time = 300ms, .write_time = 2s, .drain_time = 300ms};
  std::shared_ptr<HttpServer> server;
  std::uint16_t port = 0;
  std::mutex mutex;
  std::vector<std::string> seen;
  std::vector<Exchange> held;
  std::shared_ptr<const SharedResponse> broadcast = [] {
    Response response(http::status::ok, "to everyone");
    response.head.set("X-Kind", "broadcast");
    return std::make_shared<const SharedResponse>(std::move(response));
  }();

  std::shared_ptr<const SharedResponse> large_shared =
      std::make_shared<const SharedResponse>(Response(http::status::ok, std::string(2 << 20, 's')));

  void start() {
    auto listening = HttpServer::listen(pool.get_executor(), {asio::ip::make_address("127.0.0.1"), 0},
                                        [this](Exchange exchange) { handle(std::move(exchange)); }, limits);
    ASSERT_TRUE(listening) << listening.error();
    server = *listening;
    port = server->local_endpoint().port();
    server->start();
  }
  void TearDown() override {
    if (server) server->stop();
    release();
    pool.join();
  }

  void handle(Exchange exchange) {
    const std::string target(exchange.head().target());
    {
      std::lock_guard lock(mutex);
      seen.push_back(target);
    }
    if (target == "/echo")
      return exchange.read_body(64, [exchange](std::optional<std::string> body) { exchange.respond(text(body ? *body : "none")); });
    if (target == "/shared") return exchange.respond(broadcast);
    if (target == "/refuse") return exchange.respond(Response(http::status::forbidden));
    if (target == "/big") return exchange.respond(text(std::string(32 << 20, 'b')));
    if (target == "/large") return exchange.respond(text(std::string(2 << 20, 'l')));
    if (target == "/large-shared") return exchange.respond(large_shared);
    if (target == "/hold") {
      std::lock_guard lock(mutex);
      held.push_back(std::move(exchange));
      return;
    }
    exchange.respond(text("ok"));
  }
  std::size_t held_count() {
    std::lock_guard lock(mutex);
    return held.size();
  }
  void release() {
    std::vector<Exchange> waiting;
    {
      std::lock_guard lock(mutex);
      waiting.swap(held);
    }
    for (auto& exchange : waiting) exchange.respond(text("released"));
  }
  template <class Condition>
  bool eventually(Condition condition, std::chrono::milliseconds within = 3s) {
    for (const auto end = Clock::now() + within; Clock::now() < end; std::this_thread::sleep_for(10ms))
      if (condition()) return true;
    return condition();
  }
  std::string answer_to(std::string request, std::chrono::milliseconds within = 2s) {
    Peer peer(port);
    peer.send(request);
    return peer.read_answers(1, within).text;
  }
};

TEST_F(Server, ASharedAnswerKeepsItsConnectionOpenOrClosesItAsThePeerAsked) {
  start();
  Peer kept(port);
  for (int i = 0; i < 2; ++i) {
    kept.send(get("/shared"));
    auto received = kept.read_answers(1, 2s);
    EXPECT_FALSE(received.closed);
    EXPECT_EQ(received.text, broadcast->wire());
  }
  EXPECT_NE(broadcast->wire().find("X-Kind: broadcast\r\n"), std::string::npos);
  EXPECT_TRUE(broadcast->wire().ends_with("Content-Length: 11\r\n\r\nto everyone")) << broadcast->wire();

  Peer closing(port);
  closing.send(get("/shared", "Connection: close\r\n"));
  auto received = closing.read_until_closed(2s);
  EXPECT_TRUE(received.closed);
  EXPECT_NE(received.text.find("X-Kind: broadcast\r\n"), std::string::npos);
  EXPECT_NE(received.text.find("Connection: close\r\n"), std::string::npos);
  EXPECT_TRUE(received.text.ends_with("\r\n\r\nto everyone"));
}

TEST_F(Server, APeerThatSendsNothingOrTooSlowlyIsClosedSoon) {
  start();
  std::vector<std::unique_ptr<Peer>> silent;
  for (int i = 0; i < 10; ++i) silent.push_back(std::make_unique<Peer>(port));
  Peer slow(port);
  const auto begun = Clock::now();
  // One byte of the head every 50 ms: it never completes within the head time.
  const std::string head = get("/");
  for (std::size_t i = 0; i < head.size() && Clock::now() - begun < 1s; ++i) {
    slow.send(head.substr(i, 1));
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(slow.read_until_closed(2s).closed);
  for (auto& peer : silent) EXPECT_TRUE(peer->read_until_closed(2s).closed);
  EXPECT_TRUE(eventually([&] { return server->connection_count() == 0; }));

  // A kept-alive connection is idle again after its answer, and is closed the same way.
  Peer kept(port);
  kept.send(get("/"));
  auto received = kept.read_until_closed(2s);
  EXPECT_TRUE(received.closed);
  EXPECT_EQ(Peer::complete_answers(received.text), 1u);
}

TEST_F(Server, APeerThatReadsALargeAnswerSteadilyButSlowlyGetsAllOfIt) {
  limits.write_time = 400ms;  // far less than the whole answer takes at this pace
  start();
  for (const std::string target : {"/large", "/large-shared"}) {
    SCOPED_TRACE(target);
    Peer reader(port, 4096);
    reader.send(get(target));
    // 32 KB every 40 ms: 2 MiB take over two seconds.
    const auto received = reader.read_steadily(1, 32 * 1024, 40ms, 120s);
    EXPECT_EQ(Peer::complete_answers(received.text), 1u) << received.text.size() << " bytes before the cut";
    EXPECT_FALSE(received.closed);
  }
  // A peer that stops reading is still cut.
  Peer stalled(port, 4096);
  stalled.send(get("/big"));
  EXPECT_TRUE(eventually([&] { return server->connection_count() == 0; }, 60s)) << "the stalled reader was cut";
}

TEST_F(Server, IdleConnectionsBeyondTheCapMakeRoomForARealRequest) {
  limits.head_time = 20s;  // idle peers would hold their slots for long
  start();
  std::vector<std::unique_ptr<Peer>> idle;
  for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<Peer>(port));
  EXPECT_TRUE(eventually([&] { return server->connection_count() <= limits.max_connections + 1; }));
  // Answered while the idle peers could still hold their slots for the whole head time.
  EXPECT_NE(answer_to(get("/")).find("\r\n\r\nok"), std::string::npos);
  EXPECT_LE(server->connection_count(), limits.max_connections + 1);
}

TEST_F(Server, ABusyConnectionIsNeverClosedForANewcomer) {
  limits.max_connections = 2;
  start();
  // One after the other, so that none is still waiting for its request when the next arrives.
  std::vector<std::unique_ptr<Peer>> holding;
  for (std::size_t i = 0; i < 3; ++i) {
    holding.push_back(std::make_unique<Peer>(port));
    holding.back()->send(get("/hold"));
    eventually([&] { return held_count() > i; }, 2s);  // the third may instead wait in the listen queue
  }
  ASSERT_GE(held_count(), 2u);
  EXPECT_LE(server->connection_count(), limits.max_connections + 1);
  Peer newcomer(port);
  newcomer.send(get("/"));
  // The third holder may be admitted, and held, at any point from here on: keep releasing.
  const auto answered = [&](Peer& peer) {
    std::string text;
    return eventually([&] {
      release();
      text += peer.read_answers(1, 50ms).text;
      return Peer::complete_answers(text) == 1;
    }, 5s);
  };
  ASSERT_TRUE(answered(newcomer));
  for (auto& peer : holding) EXPECT_TRUE(answered(*peer));
}

struct BodyCase {
  const char* what;
  std::string request;
  std::string expected_body;    // of the one answer
  bool connection_stays_open;
};

TEST_F(Server, BodiesAreReadOnlyWhenAskedAndNeverTakenForTheNextRequest) {
  limits.head_time = 5s;  // a kept connection stays open while the case looks at it
  start();
  const std::string hidden = get("/hidden");
  const std::vector<BodyCase> cases{
      {"a body within the limit", "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 5\r\n\r\nhello", "hello", true},
      {"a chunked body within the limit",
       "POST /echo HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", "hello", true},
      {"a declared length over the limit is not read",
       "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 65\r\n\r\n" + std::string(65, 'x'), "none", false},
      {"a chunked body over the limit", "POST /echo HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n41\r\n" +
                                            std::string(65, 'x') + "\r\n0\r\n\r\n",
       "none", false},
      {"a body that stops coming is cut off",
       "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 10\r\n\r\nabc", "<no answer>", false},
      {"a request hidden in an unread body",
       "POST /refuse HTTP/1.1\r\nHost: t\r\nContent-Length: " + std::to_string(hidden.size()) + "\r\n\r\n" + hidden, "", false},
      {"a request hidden in a body the handler read",
       "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: " + std::to_string(hidden.size()) + "\r\n\r\n" + hidden, hidden, true},
  };
  for (const auto& c : cases) {
    {
      std::lock_guard lock(mutex);
      seen.clear();
    }
    Peer peer(port);
    peer.send(c.request);
    auto received = peer.read_answers(2, 1s);
    EXPECT_EQ(Peer::complete_answers(received.text), c.expected_body == "<no answer>" ? 0u : 1u) << c.what;
    const auto body_at = received.text.find("\r\n\r\n");
    EXPECT_EQ(body_at == std::string::npos ? "<no answer>" : received.text.substr(body_at + 4), c.expected_body) << c.what;
    EXPECT_EQ(received.closed, !c.connection_stays_open) << c.what;
    std::lock_guard lock(mutex);
    EXPECT_EQ(std::ranges::count(seen, "/hidden"), 0) << c.what;
  }
}

TEST_F(Server, TheHeadIsAnsweredBeforeTheBodyArrives) {
  start();
  Peer peer(port);
  peer.send("POST /refuse HTTP/1.1\r\nHost: t\r\nContent-Length: 67108864\r\n\r\n");
  auto received = peer.read_answers(1, 10s);
  EXPECT_NE(received.text.find("HTTP/1.1 403"), std::string::npos) << "answered without the body ever being sent";
}

TEST_F(Server, StopReturnsAtOnceAnswersTheBusyAndCutsASlowReader) {
  start();
  Peer slow(port, 4096);
  slow.send(get("/big"));
  Peer busy(port);
  busy.send(get("/hold"));
  Peer waiting(port);
  ASSERT_TRUE(eventually([&] { return held_count() == 1 && server->connection_count() == 3; }));
  std::this_thread::sleep_for(100ms);  // the big answer fills the slow reader's buffers

  server->stop();
  EXPECT_TRUE(waiting.read_until_closed(1s).closed) << "a connection without a request closes at once";
  Peer late(port);
  EXPECT_TRUE(late.read_until_closed(1s).closed) << "the listener is closed";
  release();
  auto answered = busy.read_until_closed(1s);
  EXPECT_EQ(Peer::complete_answers(answered.text), 1u);
  EXPECT_NE(answered.text.find("Connection: close"), std::string::npos);
  EXPECT_TRUE(answered.closed);
  EXPECT_TRUE(eventually([&] { return server->connection_count() == 0; }, 2s)) << "the slow reader was cut";
}

// A server in a child process whose descriptor limit is far below the connections offered.
TEST(ServerDescriptors, RunningOutOfDescriptorsNeitherSpinsNorStopsService) {
  int to_parent[2];
  ASSERT_EQ(::pipe(to_parent), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit low{48, 48};
    ::setrlimit(RLIMIT_NOFILE, &low);
    asio::thread_pool pool{1};
    ServerLimits limits{.head_time = 500ms};
    auto server = HttpServer::listen(pool.get_executor(), {asio::ip::make_address("127.0.0.1"), 0},
                                     [](Exchange exchange) { exchange.respond(text("ok")); }, limits);
    if (!server) ::_exit(2);
    (*server)->start();
    const std::uint16_t bound = (*server)->local_endpoint().port();
    (void)::write(to_parent[1], &bound, sizeof bound);
    ::pause();
    ::_exit(0);
  }
  ::close(to_parent[1]);
  std::uint16_t port = 0;
  ASSERT_EQ(::read(to_parent[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  ::close(to_parent[0]);
  auto cpu_ticks = [child] {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i)
      if (i == 14 || i == 15) ticks += std::stol(field);
    return ticks;
  };

  std::vector<std::unique_ptr<Peer>> idle;
  for (int i = 0; i < 150; ++i) idle.push_back(std::make_unique<Peer>(port));
  std::this_thread::sleep_for(300ms);
  const long before = cpu_ticks();
  std::this_thread::sleep_for(1s);
  const long used = cpu_ticks() - before;
  EXPECT_LT(used, ::sysconf(_SC_CLK_TCK) / 4) << "less than a quarter of a core while descriptors are out";

  // The idle connections are closed in turn; a real request still gets through.
  Peer peer(port);
  peer.send(get("/"));
  auto received = peer.read_answers(1, 8s);
  EXPECT_EQ(Peer::complete_answers(received.text), 1u);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace quillary::net
