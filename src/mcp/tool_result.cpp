/*
 * Turns a tool's outcome into the content list a client receives, for success and for failure. An
 * image travels inside the value as a base64 string and is lifted out before the text is made, so
 * the text does not repeat it.
 */
#include "mcp/tool_result.hpp"

namespace quillary {

using nlohmann::json;

std::string compact_json(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

json format_tool_result(json value) {
  json content = json::array();
  std::optional<json> image;
  if (value.is_object()) {
    auto found = value.find("image_base64");
    if (found != value.end()) {
      // Moved out before the erase, which ends the iterator's life. An entry that is not a string
      // is dropped as well, and then no image is added.
      json data = std::move(*found);
      value.erase(found);
      if (data.is_string()) {
        std::string mime = "image/jpeg";
        if (auto m = value.find("image_mime"); m != value.end()) {
          if (m->is_string()) mime = m->get<std::string>();
          value.erase(m);
        }
        image = json{{"type", "image"}, {"data", std::move(data)}, {"mimeType", std::move(mime)}};
      }
    }
  }
  content.push_back({{"type", "text"}, {"text", value.dump(2, ' ', false, json::error_handler_t::replace)}});
  if (image) content.push_back(std::move(*image));
  return {{"content", std::move(content)}, {"isError", false}};
}

json tool_error_result(std::string_view message) {
  return {{"content", json::array({{{"type", "text"}, {"text", message}}})}, {"isError", true}};
}

}  // namespace quillary
