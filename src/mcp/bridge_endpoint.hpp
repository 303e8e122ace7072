#pragma once
// What the bridge answers to one HTTP request: the access check, the framing and the methods.
#include <string>

#include <nlohmann/json.hpp>

#include "mcp/http_server.hpp"

namespace quillary {

class App;

HttpResponse json_response(unsigned status, const nlohmann::json& value);

// `expected_authorization` is "Bearer " + the token. May block while a tool call waits for the page.
HttpResponse handle_bridge_request(App& app, const HttpRequest& request, const std::string& expected_authorization);

}  // namespace quillary
