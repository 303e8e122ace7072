#pragma once
#include <nlohmann/json.hpp>

namespace quillary {

// The 15 tools every client is offered, parsed afresh from the embedded text on each call.
nlohmann::json tool_definitions();

}  // namespace quillary
