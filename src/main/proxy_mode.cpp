/*
 * Scans the arguments for the proxy flag; the empty check keeps subspan(1) within bounds.
 */
#include "main/proxy_mode.hpp"

#include <algorithm>

namespace quillary {

bool wants_proxy_mode(std::span<const char* const> argv) {
  if (argv.empty()) return false;
  return std::ranges::any_of(argv.subspan(1), [](const char* arg) { return arg && std::string_view(arg) == "--mcp"; });
}

}  // namespace quillary
