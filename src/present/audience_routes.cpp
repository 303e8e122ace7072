/*
 * Turns a parsed request head into a decision without touching a socket: a finished answer, a
 * scene poll the caller may hold back, or a wish to read a comment body first. The Host value and
 * the running flag are checked before anything else, then method, path and token, and a request
 * that matches no route gets a bare 403. Polls and comment posts are finished by later calls,
 * scene_answer and comment_answer, which look at the show again because it may have ended
 * meanwhile. Both work on the ShowState that the context shares between connections.
 */
#include "present/audience_routes.hpp"

#include <charconv>

#include "assets/web_assets.hpp"
#include "present/comment_text.hpp"

namespace quillary {

namespace http = boost::beast::http;
using nlohmann::json;

namespace {

constexpr std::string_view kJson = "application/json; charset=utf-8";

std::string_view std_view(boost::beast::string_view text) { return {text.data(), text.size()}; }

Answer bad_request() { return {http::status::bad_request, {}, {}, nullptr, {}}; }
Answer too_many_requests() { return {http::status::too_many_requests, {}, {}, nullptr, {}}; }

// `body` must not be null. Braced initialisers run left to right, so the view is taken from
// `*body` before the pointer moves into the storage; the move leaves the string itself where it
// is, and the view stays valid.
Answer ok(std::string_view content_type, std::shared_ptr<const std::string> body) {
  Answer answer{http::status::ok, content_type, *body, std::move(body), {}};
  return answer;
}

// The bytes are embedded in the program, so the answer carries no storage to keep alive.
Answer page_file(std::string_view name) {
  auto asset = find_web_asset(name);
  if (!asset) return forbidden();
  Answer answer{http::status::ok, asset->mime_type,
                {reinterpret_cast<const char*>(asset->bytes.data()), asset->bytes.size()}, nullptr, {}};
  if (name == "viewer.html") answer.headers.emplace_back("Content-Security-Policy", std::string(kViewerPolicy));
  return answer;
}

// A request may repeat the Authorization field; one value that equals the expected text exactly,
// "Bearer " included, is enough.
bool authorised(const AudienceContext& context, const http::request_header<>& request) {
  auto [first, last] = request.equal_range(http::field::authorization);
  for (auto it = first; it != last; ++it)
    if (std_view(it->value()) == context.authorization) return true;
  return false;
}

}  // namespace

Answer forbidden() { return {http::status::forbidden, {}, {}, nullptr, {}}; }

// The first pair with the key decides, even when its value is malformed: "since=x&since=5" gives
// none, not 5. Nothing is percent-decoded, and a key without "=" is passed over.
std::optional<std::uint64_t> query_number(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // Moves past this pair before looking at it, so that the `continue` below cannot loop on the
    // same text.
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos || pair.substr(0, eq) != key) continue;
    std::string_view digits = pair.substr(eq + 1);
    // Drops one plus only: "+12" reads as 12, while "++12" fails the digit check below.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::uint64_t value = 0;
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A value above the 64-bit range sets the error, and trailing text such as in "12x" leaves
    // `end` short of the end; both count as malformed.
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

Decision route_request(const AudienceContext& context, const http::request_header<>& request,
                       std::chrono::steady_clock::time_point now) {
  auto host = request.find(http::field::host);
  if (host == request.end() || std_view(host->value()) != context.host || !context.state->running.load()) return forbidden();
  const bool is_authorised = authorised(context, request);
  const std::string_view target = std_view(request.target());
  const auto question = target.find('?');
  // Without a "?" `question` is npos, and substr then takes the whole target.
  const std::string_view path = target.substr(0, question);
  const std::string_view query = question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);

  if (request.method() == http::verb::get) {
    if (path == "/") return page_file("viewer.html");
    if (path == "/viewer.js") return page_file("viewer.js");
    if (path == "/viewer.css") return page_file("viewer.css");
    if (path == "/scene" && is_authorised) {
      auto id_field = request.find("X-Viewer-Id");
      if (id_field == request.end()) return forbidden();
      const std::string_view id = trim_white_space(std_view(id_field->value()));
      // The limit counts bytes after trimming, not characters.
      if (id.empty() || id.size() > 64) return forbidden();
      // When touch returns false, the poll's "since" is ignored and 0 used instead. should_wait
      // then lets the poll through at once for any revision other than 0, rather than holding it.
      const bool known = context.state->viewers.touch(id, now);
      ScenePoll poll{.since = known ? query_number(query, "since").value_or(0) : 0,
                     .comment_seq = query_number(query, "commentSeq")};
      return poll;
    }
    if (path == "/comments" && is_authorised) {
      auto body = std::make_shared<std::string>();
      nlohmann::ordered_json answer{{"enabled", true}, {"comments", nlohmann::ordered_json::array()}};
      // Comment ids start at 1 or above, so a missing or malformed "since" falls back to 0 and
      // returns all comments still kept.
      for (const auto& comment : context.state->comments.since(query_number(query, "since").value_or(0)))
        answer["comments"].push_back(to_json(comment));
      *body = answer.dump();
      return ok(kJson, std::move(body));
    }
    return forbidden();
  }
  if (request.method() == http::verb::post && path == "/comment" && is_authorised) {
    // Unlike a scene poll, a post without the id field goes on with an empty id. Such posts, and
    // those with a blank id, share a single allowance.
    auto id_field = request.find("X-Viewer-Id");
    const std::string_view viewer = id_field == request.end() ? std::string_view{} : std_view(id_field->value());
    if (viewer.size() > 64) return forbidden();
    // The allowance is charged before the body is read, so a comment refused later for its content
    // still uses one up.
    if (!context.state->comment_rate.admit(trim_white_space(viewer), now)) return too_many_requests();
    return ReadCommentBody{};
  }
  return forbidden();
}

// With revision 7 and comment id 3 published, a poll with since 7 and commentSeq 3 waits; since 6
// or commentSeq 2 is answered at once. Revision 0 counts as nothing new whatever "since" says, and
// a poll without commentSeq does not react to comments.
bool should_wait(const Publication& publication, const ScenePoll& poll) {
  const bool comments_current = !poll.comment_seq || *poll.comment_seq >= publication.comment_id;
  return comments_current && (publication.revision == 0 || publication.revision == poll.since);
}

std::optional<SceneState> scene_state(const AudienceContext& context, const ScenePoll& poll,
                                      std::chrono::steady_clock::time_point now) {
  ShowState& state = *context.state;
  if (!state.scene || !state.scene->publication.read().value) return std::nullopt;
  return SceneState{state.scene->since(poll.since), state.viewers.count(now), state.comments.sequence()};
}

Answer scene_answer(const SceneState& state) {
  // The 204 keeps a content type although it has no body: to_response writes the extra headers
  // only for answers that have one, and the viewer needs the counters below.
  Answer answer = state.bytes ? ok(kJson, state.bytes) : Answer{http::status::no_content, kJson, {}, nullptr, {}};
  answer.headers = {{"X-Viewer-Count", std::to_string(state.viewers)},
                    {"X-Comments-Enabled", "1"},
                    {"X-Comment-Seq", std::to_string(state.comment_seq)}};
  return answer;
}

Answer scene_answer(const AudienceContext& context, const ScenePoll& poll, std::chrono::steady_clock::time_point now) {
  auto state = scene_state(context, poll, now);
  return state ? scene_answer(*state) : forbidden();
}

Answer comment_answer(const AudienceContext& context, std::optional<std::string_view> body) {
  if (!body) return bad_request();
  // With exceptions switched off, malformed JSON yields a discarded value, which is not an object
  // and so ends in the 400 below.
  const json incoming = json::parse(*body, nullptr, false);
  if (!incoming.is_object()) return bad_request();
  auto text = incoming.find("text");
  auto author = incoming.find("author");
  auto danmaku = incoming.find("danmaku");
  if (text == incoming.end() || !text->is_string()) return bad_request();
  if (author != incoming.end() && !author->is_null() && !author->is_string()) return bad_request();
  if (danmaku != incoming.end() && !danmaku->is_null() && !danmaku->is_boolean()) return bad_request();

  ShowState& state = *context.state;
  // Checked again because the body arrived after route_request had looked at the flag.
  if (!state.running.load()) return forbidden();
  std::optional<std::string_view> author_text;
  if (author != incoming.end() && author->is_string()) author_text = author->get_ref<const std::string&>();
  // A missing or null danmaku counts as true. The last argument is fixed, so a "fromHost" in the
  // posted JSON has no effect.
  auto stored = state.comments.store(text->get_ref<const std::string&>(), author_text,
                                     danmaku != incoming.end() && danmaku->is_boolean() ? danmaku->get<bool>() : true,
                                     false);
  if (!stored) return bad_request();
  // Has to follow the store, which assigns the id. Once raised, should_wait no longer holds polls
  // whose commentSeq is lower.
  if (state.scene) state.scene->publication.raise_comment_id(stored->id);
  if (state.on_viewer_comment) state.on_viewer_comment(*stored);
  const nlohmann::ordered_json answer{{"ok", true}, {"comment", to_json(*stored)}};
  return ok(kJson, std::make_shared<const std::string>(answer.dump()));
}

}  // namespace quillary
