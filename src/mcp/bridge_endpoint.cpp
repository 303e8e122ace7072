/*
 * Decides what the automation bridge answers, in two stages: refuse_bridge_request judges the head
 * alone, then answer_bridge_body parses the body and lists the tools or runs one. answered_at_once
 * looks at the same body beforehand, without running anything, to tell whether the answer may be
 * made on the network thread. handle_bridge_request runs both stages on a request already read in
 * full.
 */
#include "mcp/bridge_endpoint.hpp"

#include "main/app.hpp"
#include "mcp/bounded_json.hpp"
#include "mcp/tool_catalogue.hpp"
#include "mcp/tool_result.hpp"
#include "mcp/tools.hpp"
#include "text/utf8.hpp"

namespace quillary {

namespace http = boost::beast::http;
using nlohmann::json;

// The 11 is Beast's notation for HTTP/1.1. No Content-Length is set here.
HttpResponse json_response(unsigned status, const json& value) {
  HttpResponse response{static_cast<http::status>(status), 11};
  // Texts from the file system need not be UTF-8 (a file name on Linux is bytes): such bytes become
  // U+FFFD instead of losing the whole answer.
  response.body() = value.dump(-1, ' ', false, json::error_handler_t::replace);
  response.set(http::field::content_type, "application/json; charset=utf-8");
  return response;
}

namespace {

// The expected value includes the "Bearer " prefix and must match exactly. A wrong token, method
// or path gives the same refusal: a GET of /rpc with the right token still gets 403.
bool allowed(const http::request_header<>& head, const std::string& expected_authorization) {
  bool token_ok = false;
  // Field lookup ignores letter case; every Authorization header is tried.
  for (auto [it, end] = head.equal_range(http::field::authorization); it != end; ++it)
    if (it->value() == expected_authorization) token_ok = true;
  return token_ok && head.method() == http::verb::post && head.target() == "/rpc";
}

// A missing or non-string name becomes an empty tool name, which execute_tool has to deal with.
// Missing arguments become {}, but present ones are passed on whatever their type, so "arguments":
// null arrives as null.
json call_tool(App& app, const json& params) {
  const json* name = params.is_object() && params.contains("name") ? &params["name"] : nullptr;
  const std::string tool = name && name->is_string() ? name->get<std::string>() : std::string();
  const json arguments = params.is_object() && params.contains("arguments") ? params["arguments"] : json::object();
  auto value = execute_tool(app, tool, arguments);
  return value ? format_tool_result(std::move(*value)) : tool_error_result(value.error());
}

}  // namespace

std::optional<HttpResponse> refuse_bridge_request(const App& app, const http::request_header<>& head,
                                                  const std::string& expected_authorization) {
  // Tested before the token, so a stopped bridge answers 503 with an empty body to everyone.
  if (!app.bridge.running) return HttpResponse{http::status::service_unavailable, 11};
  if (!allowed(head, expected_authorization)) return json_response(403, {{"error", "Forbidden"}});
  return std::nullopt;
}

HttpResponse answer_bridge_body(App& app, const std::optional<std::string>& body) {
  if (!body || !valid_utf8(*body)) return json_response(400, {{"error", "Invalid body"}});
  auto message = parse_bounded_json(*body);
  if (!message) return json_response(400, {{"error", "Invalid JSON: " + message.error()}});

  std::string method;
  json params = json::object();
  // A message that is valid JSON but no object, such as [1], leaves the method empty and ends in
  // the "Unsupported method" answer, with status 200.
  if (message->is_object()) {
    if (auto m = message->find("method"); m != message->end() && m->is_string()) method = m->get<std::string>();
    if (auto p = message->find("params"); p != message->end()) params = std::move(*p);
  }
  if (method == "tools/list") return json_response(200, {{"ok", true}, {"result", {{"tools", tool_definitions()}}}});
  // Here "ok" says that the call was carried out, not that the tool succeeded: a tool's failure
  // sits inside "result".
  if (method == "tools/call") return json_response(200, {{"ok", true}, {"result", call_tool(app, params)}});
  return json_response(200, {{"ok", false}, {"error", "Unsupported method: " + method}});
}

// In doubt the answer is false, which costs no more than a hand-over to a worker; malformed bodies
// get their 400 there. The size limit keeps this extra parse short, as it runs on the network
// thread.
bool answered_at_once(const std::optional<std::string>& body) {
  // Tool calls that carry content are large; they are never among these.
  if (!body || body->size() > 4096 || !valid_utf8(*body)) return false;
  auto message = parse_bounded_json(*body);
  if (!message || !message->is_object()) return false;
  auto method = message->find("method");
  if (method == message->end() || !method->is_string()) return false;
  if (*method == "tools/list") return true;
  if (*method != "tools/call") return false;
  auto params = message->find("params");
  if (params == message->end() || !params->is_object()) return false;
  auto name = params->find("name");
  // The one tool call answered on the network thread. A tool that may wait for the page must not
  // be added, since it would hold up that thread's other connections.
  return name != params->end() && name->is_string() && *name == "workspace_list";
}

HttpResponse handle_bridge_request(App& app, const HttpRequest& request, const std::string& expected_authorization) {
  if (auto refusal = refuse_bridge_request(app, request.base(), expected_authorization)) return std::move(*refusal);
  return answer_bridge_body(app, request.body());
}

}  // namespace quillary
