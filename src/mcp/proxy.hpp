#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "mcp/jsonrpc.hpp"

namespace quillary {

// The "--mcp" mode: a protocol server on standard input and output. Returns the exit status.
int run_stdio_proxy();

// What the proxy writes for one input line (UTF-8, its line feed included or not): one compact
// JSON line without its line feed, or nothing for a blank line or a notification.
std::optional<std::string> proxy_answer(std::string_view line, const ToolCaller& call_tool);

}  // namespace quillary
