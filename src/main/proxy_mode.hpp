#pragma once
#include <span>
#include <string_view>

namespace quillary {

// True when any argument after the program name is exactly "--mcp".
bool wants_proxy_mode(std::span<const char* const> argv);

}  // namespace quillary
