#pragma once
// What the audience server answers, decided without sockets: the connection code feeds it the
// parsed request and writes the answer. Kept free of I/O so it can be tested and fuzzed directly.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/status.hpp>

#include "present/show_state.hpp"

namespace quillary {

struct AudienceContext {
  std::shared_ptr<ShowState> state;
  std::string host;           // the server's "ip:port": the only accepted Host value
  std::string authorization;  // "Bearer " + token
};

struct Answer {
  boost::beast::http::status status;
  std::string_view content_type;  // empty for error answers, which carry no extra headers
  std::string_view body;          // points into `storage` or into the embedded pages
  std::shared_ptr<const std::string> storage;
  std::vector<std::pair<std::string_view, std::string>> headers;
};

// A scene request that passed its checks; the connection decides whether to wait first.
struct ScenePoll {
  std::uint64_t since = 0;
  std::optional<std::uint64_t> comment_seq;
};
// An authorised comment post: the connection reads the body next.
struct ReadCommentBody {};

using Decision = std::variant<Answer, ScenePoll, ReadCommentBody>;

inline constexpr std::size_t kCommentBodyLimit = 2048;
// The viewer page runs its own script and talks to this server only; what the presenter draws
// arrives as data, never as code or as a request elsewhere.
inline constexpr std::string_view kViewerPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "font-src 'self' data:; connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
inline constexpr auto kLongPoll = std::chrono::seconds(2);

Answer forbidden();

// Handles a request's header: the Host and token checks, the routes, the viewer map.
Decision route_request(const AudienceContext& context, const boost::beast::http::request_header<>& request,
                       std::chrono::steady_clock::time_point now);

// Whether a scene poll waits for the next change of this publication before answering.
bool should_wait(const Publication& publication, const ScenePoll& poll);

// What the answer to a scene poll is made of. Viewers that ask the same question at the same
// moment get equal ones, and so the same answer.
struct SceneState {
  SharedBytes bytes;  // null when the viewer is up to date
  std::size_t viewers = 0;
  std::uint64_t comment_seq = 0;
  bool operator==(const SceneState&) const = default;  // the packets compare by identity
};

// The scene poll's state from the current publication and journal; none once the show ended.
std::optional<SceneState> scene_state(const AudienceContext& context, const ScenePoll& poll,
                                      std::chrono::steady_clock::time_point now);
Answer scene_answer(const SceneState& state);
// Both in one: forbidden once the show ended.
Answer scene_answer(const AudienceContext& context, const ScenePoll& poll, std::chrono::steady_clock::time_point now);

// The answer to a comment post; `body` is none when it could not be read within the limit.
Answer comment_answer(const AudienceContext& context, std::optional<std::string_view> body);

// An unsigned decimal query parameter (a leading "+" allowed); none when absent or malformed.
std::optional<std::uint64_t> query_number(std::string_view query, std::string_view key);

}  // namespace quillary
