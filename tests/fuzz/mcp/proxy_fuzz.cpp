// libFuzzer target: one line of the "--mcp" proxy's standard input, as the proxy answers it. Tool
// calls are answered by a stand-in that echoes the call through the real result formatting.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "mcp/proxy.hpp"
#include "mcp/tool_result.hpp"
#include "text/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (!quillary::valid_utf8(line)) return 0;  // the proxy ends the session on such a line
  const quillary::ToolCaller echo = [](const nlohmann::json& params) { return quillary::format_tool_result(params); };
  if (auto answer = quillary::proxy_answer(line, echo)) {
    // Every answer is one line of JSON.
    if (answer->find('\n') != std::string::npos || nlohmann::json::parse(*answer).is_discarded()) __builtin_trap();
  }
  return 0;
}
