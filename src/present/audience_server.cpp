/*
 * Connects the audience routes to the HTTP server layer. Each request enters through serve, which
 * lets route_request decide and then answers, reads a comment body, or passes a scene poll on to
 * poll. That one answers at once or leaves a timed wait whose callback ends in the same
 * answer_scene. Callbacks hold shared pointers to what they use, so it outlives the wait. Scene
 * answers come from one small cache that the connections share under a mutex.
 */
#include "present/audience_server.hpp"

#include <deque>
#include <chrono>
#include <mutex>

#include "net/http_server.hpp"
#include "net/shared_response.hpp"
#include "present/audience_routes.hpp"

namespace quillary {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

namespace {

boost::beast::string_view beast_view(std::string_view text) { return {text.data(), text.size()}; }

// Viewers woken by one change ask the same question: they share one answer, put on the wire once.
class SceneAnswers {
 public:
  static constexpr std::size_t kAnswers = 8;
  // Bytes of packets the kept answers may hold on to, beyond what the journal keeps anyway.
  static constexpr std::size_t kBytes = 16 * 1024 * 1024;

  std::shared_ptr<const net::SharedResponse> answer(const SceneState& state);

 private:
  // Guards both members below, since connections run on separate strands.
  std::mutex mutex_;
  // The last few distinct answers; holding their packets keeps the identity comparison sound.
  std::deque<std::pair<SceneState, std::shared_ptr<const net::SharedResponse>>> recent_;
  // Equals the sum of held_bytes over `recent_`; each insertion and removal must adjust it.
  std::size_t bytes_ = 0;
};

std::size_t held_bytes(const SceneState& state) { return state.bytes ? state.bytes->size() : 0; }

struct Serving {
  std::shared_ptr<AudienceContext> context;
  SceneAnswers scene_answers;
};
using Context = std::shared_ptr<Serving>;

// Every viewer is one connection with one poll in flight; page loads and comments add a few.
constexpr net::ServerLimits kLimits{.max_connections = 4096};

// The body stays a view into the string that `owner` now keeps alive; moving the pointer does not
// move the string. Answers without a content type, such as a 403, get the nosniff header alone.
net::Response to_response(Answer answer) {
  net::Response response(answer.status);
  response.body = answer.body;
  response.owner = std::move(answer.storage);
  response.head.set("X-Content-Type-Options", "nosniff");
  if (!answer.content_type.empty()) {
    auto& head = response.head;
    head.set(http::field::content_type, beast_view(answer.content_type));
    head.set(http::field::cache_control, "no-store");
    head.set("Referrer-Policy", "no-referrer");
    for (const auto& [name, value] : answer.headers) head.set(beast_view(name), value);
  }
  return response;
}

// The answer is built while the lock is held, so viewers asking the same at the same moment wait
// for the first one's result instead of each building their own. A hit does not move its entry:
// the oldest inserted goes first.
std::shared_ptr<const net::SharedResponse> SceneAnswers::answer(const SceneState& state) {
  std::lock_guard lock(mutex_);
  for (const auto& [seen, response] : recent_)
    if (seen == state) return response;
  auto response = std::make_shared<const net::SharedResponse>(to_response(scene_answer(state)));
  const std::size_t size = held_bytes(state);
  // A packet larger than the whole budget is sent but not kept; it would otherwise empty the cache
  // and still exceed the limit.
  if (size > kBytes) return response;
  // With packets of 6 and 4 MiB kept and one of 8 arriving, 18 exceeds 16, so the 6 goes and 12
  // remain.
  while (!recent_.empty() && (recent_.size() >= kAnswers || bytes_ + size > kBytes)) {
    bytes_ -= held_bytes(recent_.front().first);
    recent_.pop_front();
  }
  recent_.emplace_back(state, response);
  bytes_ += size;
  return response;
}

// Reads the state afresh, so a poll that has waited reports what is current now, or gets a 403 if
// the show ended meanwhile.
void answer_scene(Serving& serving, const net::Exchange& exchange, const ScenePoll& poll) {
  auto state = scene_state(*serving.context, poll, Clock::now());
  if (!state) return exchange.respond(to_response(forbidden()));
  exchange.respond(serving.scene_answers.answer(*state));
}

void poll(const Context& serving, const net::Exchange& exchange, const ScenePoll& poll) {
  auto& scene = serving->context->state->scene;
  auto reading = scene ? scene->publication.read() : PublicationChannel::Reading{};
  if (!reading.value) return exchange.respond(to_response(forbidden()));
  if (!should_wait(*reading.value, poll)) return answer_scene(*serving, exchange, poll);
  // The wait starts from the version read above, the same reading should_wait judged. The callback
  // is told nothing about why it runs, so a change and a timeout take the same path.
  scene->publication.async_wait_change(exchange.executor(), reading.version, kLongPoll,
                                       [serving, exchange, poll] { answer_scene(*serving, exchange, poll); });
}

void serve(const Context& serving, const net::Exchange& exchange) {
  const auto& context = serving->context;
  Decision decision = route_request(*context, exchange.head(), Clock::now());
  if (auto* answer = std::get_if<Answer>(&decision)) return exchange.respond(to_response(std::move(*answer)));
  if (std::holds_alternative<ReadCommentBody>(decision))
    return exchange.read_body(kCommentBodyLimit, [context, exchange](std::optional<std::string> body) {
      // A body that could not be read arrives as none and becomes a 400.
      exchange.respond(to_response(comment_answer(*context, body)));
    });
  poll(serving, exchange, std::get<ScenePoll>(decision));
}

}  // namespace

std::expected<std::unique_ptr<AudienceServer>, std::string> AudienceServer::start(asio::any_io_executor executor,
                                                                                 std::shared_ptr<ShowState> state,
                                                                                 const asio::ip::address& address) {
  auto context = std::make_shared<AudienceContext>();
  // The id must be read before the next line moves `state` away.
  context->authorization = "Bearer " + state->id;
  context->state = std::move(state);
  // Shares the context rather than copying it, so the host filled in below is visible to the
  // handler.
  auto serving = std::make_shared<Serving>(context);
  // Port 0 lets the system choose, so the Host value is known only after listening. Accepting
  // starts later, once that value is in place.
  auto server = net::HttpServer::listen(
      executor, {address, 0}, [serving](net::Exchange exchange) { serve(serving, exchange); }, kLimits);
  if (!server) return std::unexpected(server.error());
  const auto bound = (*server)->local_endpoint();
  if (bound.port() == 0) return std::unexpected("找不到监听地址");
  const auto ip = bound.address();
  // Set before the first connection is accepted; read-only afterwards.
  context->host = (ip.is_v6() ? "[" + ip.to_string() + "]" : ip.to_string()) + ":" + std::to_string(bound.port());
  (*server)->start();
  return std::unique_ptr<AudienceServer>(new AudienceServer(std::move(*server), context->host));
}

// Callbacks still pending own their references to the serving data and do not reach back into this
// object.
AudienceServer::~AudienceServer() { server_->stop(); }

}  // namespace quillary
