#pragma once
// JSON from outside (the bridge's bodies, the proxy's lines) is refused when nested deeper than a
// sane limit: the JSON library copies and writes values recursively, and a deeply nested value
// could overflow a thread's stack.
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillary {

inline constexpr int kMaxJsonDepth = 128;

// The value, or the parser's message (or one about the nesting).
std::expected<nlohmann::json, std::string> parse_bounded_json(std::string_view text);

}  // namespace quillary
