#pragma once
// The protocol's shape of a tool's outcome: text first, then an image when the value carries one.
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillary {

nlohmann::json format_tool_result(nlohmann::json value);
nlohmann::json tool_error_result(std::string_view message);

// Compact JSON that never throws: invalid UTF-8 in strings is replaced.
std::string compact_json(const nlohmann::json& value);

}  // namespace quillary
