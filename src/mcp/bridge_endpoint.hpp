#pragma once
// What the bridge answers to one HTTP request: the access check on the request head, then the
// framing and the methods on the body. Free of sockets so it can be tested and fuzzed directly.
#include <cstddef>
#include <optional>
#include <string>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <nlohmann/json.hpp>

namespace quillary {

class App;

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// The largest body the bridge reads.
inline constexpr std::size_t kBridgeBodyLimit = 64 * 1024 * 1024;

HttpResponse json_response(unsigned status, const nlohmann::json& value);

// The answer a request gets from its head alone (503 after shutdown, 403 for a wrong token,
// method or target), or none when its body is to be read. `expected_authorization` is
// "Bearer " + the token.
std::optional<HttpResponse> refuse_bridge_request(const App& app, const boost::beast::http::request_header<>& head,
                                                  const std::string& expected_authorization);

// The answer to an admitted request's body; none when the body could not be read. May block
// while a tool call waits for the page.
HttpResponse answer_bridge_body(App& app, const std::optional<std::string>& body);

// Whether the body asks for something answered from memory or one small file (the tool list,
// workspace_list): no page, no walk of the disk, nothing that waits.
bool answered_at_once(const std::optional<std::string>& body);

// Both steps for one whole request.
HttpResponse handle_bridge_request(App& app, const HttpRequest& request, const std::string& expected_authorization);

}  // namespace quillary
