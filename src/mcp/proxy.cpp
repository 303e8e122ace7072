#include "mcp/proxy.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "mcp/bounded_json.hpp"
#include "mcp/bridge_client.hpp"
#include "mcp/jsonrpc.hpp"
#include "mcp/tool_result.hpp"
#include "text/utf8.hpp"

namespace quillary {

namespace {

constexpr std::string_view kSpace = " \t\n\r\f\v";

// Reads one line of any length including its line feed; false at end of input or on a read error.
bool read_line(std::FILE* in, std::string& line) {
  char* buffer = nullptr;
  std::size_t capacity = 0;
  const ssize_t n = ::getline(&buffer, &capacity, in);
  if (n > 0) line.assign(buffer, static_cast<std::size_t>(n));
  std::free(buffer);
  return n > 0;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

void write_line(std::string text) {
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

std::optional<std::string> proxy_answer(std::string_view line, const ToolCaller& call_tool) {
  const std::string_view text = trim(line);
  if (text.empty()) return std::nullopt;
  auto message = parse_bounded_json(text);
  if (!message) return compact_json(parse_error_response(message.error()));
  if (auto answer = handle_jsonrpc_request(*message, call_tool)) return compact_json(*answer);
  return std::nullopt;
}

int run_stdio_proxy() {
  // A client that stops reading must not kill the proxy; write errors are ignored instead.
  std::signal(SIGPIPE, SIG_IGN);
  std::string line;
  while (read_line(stdin, line)) {
    // A line that is not UTF-8 ends the session, as a read error does.
    if (!valid_utf8(line)) break;
    if (auto answer = proxy_answer(line, call_tool_through_bridge)) write_line(std::move(*answer));
  }
  return 0;
}

}  // namespace quillary
