// libFuzzer target for the audience server's request handling and the scene journal.
// First byte 0..127: the rest is one raw HTTP request, handled as the server would.
// First byte 128..255: the rest is packets, one JSON text per line, published in order; every
// answer of the journal must be a JSON array of packets with consecutive revisions.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <boost/beast/core/buffers_prefix.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "present/audience_routes.hpp"

namespace {

using namespace quillary;
namespace http = boost::beast::http;

// Judges one journal answer to a reader who last saw revision `asked`. A null answer means nothing
// new, so it passes only for an empty journal or a reader already at `revision`.
void check_answer(const SharedBytes& bytes, std::uint64_t asked, std::uint64_t revision) {
  if (!bytes) {
    if (revision != 0 && asked != revision) __builtin_trap();
    return;
  }
  // With exceptions off, broken JSON parses to a discarded value, which is not an array and so
  // traps here too.
  const auto packets = nlohmann::json::parse(*bytes, nullptr, false);
  if (!packets.is_array() || packets.empty()) __builtin_trap();
  std::uint64_t previous = 0;
  for (const auto& packet : packets) {
    const auto r = packet.at("revision").get<std::uint64_t>();
    if (previous && r != previous + 1) __builtin_trap();
    previous = r;
  }
  if (previous != revision) __builtin_trap();
  // An answer that does not open with a reset has to continue where the reader stopped: asked 4,
  // first packet 5. Since the last packet must carry the current revision, a reader at revision +
  // 1 can only be answered with a reset.
  if (!packets[0].at("reset").get<bool>() && packets[0].at("revision").get<std::uint64_t>() != asked + 1) __builtin_trap();
}

void fuzz_journal(std::string_view input) {
  Journal journal;
  while (!input.empty()) {
    const auto end = input.find('\n');
    const auto packet = nlohmann::json::parse(input.substr(0, end), nullptr, false);
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    if (packet.is_discarded()) continue;
    const auto before = journal.snapshot();
    const auto revision = journal.revision();
    // A truthy result from publish counts as a refusal, so neither the snapshot nor the revision
    // may have moved.
    if (journal.publish(packet) && (journal.snapshot() != before || journal.revision() != revision)) __builtin_trap();
    // At revision 10 this asks 0, 1, 5, 9, 10 and 11: the start, the middle and both sides of the
    // end. At revision 0 the subtraction wraps to the largest value, which an empty journal may
    // answer with null.
    for (std::uint64_t asked : {std::uint64_t{0}, std::uint64_t{1}, journal.revision() / 2, journal.revision() - 1,
                                journal.revision(), journal.revision() + 1})
      check_answer(journal.since(asked), asked, journal.revision());
  }
}

std::shared_ptr<ShowState> make_state() {
  auto state = std::make_shared<ShowState>();
  state->id = "token";
  state->scene = std::make_shared<LanScene>();
  state->scene->publish({{"revision", 1}, {"reset", true}, {"objects", nlohmann::json::object()},
                         {"order", nlohmann::json::array()}, {"view", nlohmann::json::object()}});
  return state;
}

void fuzz_request(std::string_view input) {
  const AudienceContext context{make_state(), "127.0.0.1:8080", "Bearer token"};
  http::request_parser<http::string_body> parser;
  parser.eager(true);
  parser.body_limit(kCommentBodyLimit);
  boost::system::error_code ec;
  parser.put(boost::asio::buffer(input.data(), input.size()), ec);
  // A parse error alone does not stop the run here: routing needs just the header, and an
  // unfinished or failed body is dealt with below.
  if (!parser.is_header_done()) return;
  const auto now = std::chrono::steady_clock::now();
  Decision decision = route_request(context, parser.get().base(), now);
  if (auto* poll = std::get_if<ScenePoll>(&decision)) {
    (void)should_wait(*context.state->scene->publication.read().value, *poll);
    (void)scene_answer(context, *poll, now);
  } else if (std::holds_alternative<ReadCommentBody>(decision)) {
    // A named copy, because the view passed on points into it. An incomplete or failed body goes
    // on as nullopt instead.
    const auto body = parser.get().body();
    Answer answer = comment_answer(context, parser.is_done() && !ec ? std::optional<std::string_view>(body) : std::nullopt);
    if (answer.status == http::status::ok && nlohmann::json::parse(answer.body, nullptr, false).is_discarded())
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] < 128) fuzz_request(rest);
  else fuzz_journal(rest);
  return 0;
}
