#include "mcp/bounded_json.hpp"

#include <string>

namespace quillary {

using nlohmann::json;

std::expected<json, std::string> parse_bounded_json(std::string_view text) {
  struct TooDeep {};
  // The callback sees how many containers are open when a new one starts; throwing stops at once.
  const auto watch = [](int depth, json::parse_event_t event, json&) {
    if (depth >= kMaxJsonDepth && (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start))
      throw TooDeep{};
    return true;
  };
  try {
    return json::parse(text, watch);
  } catch (const TooDeep&) {
    return std::unexpected("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  } catch (const json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace quillary
