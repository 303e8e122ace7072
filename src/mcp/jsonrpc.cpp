/*
 * Answers one parsed JSON-RPC message by its method name, copying the request's id into the reply.
 * Only tools/call reaches outside, through the callback passed in, and whatever that returns is
 * wrapped as a result, so a failed tool is not turned into a JSON-RPC error here.
 */
#include "mcp/jsonrpc.hpp"

#include "mcp/tool_catalogue.hpp"

namespace quillary {

using nlohmann::json;

namespace {

json result_response(const json& id, json result) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

json error_response(const json& id, int code, std::string message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", std::move(message)}}}};
}

}  // namespace

json parse_error_response(std::string_view parser_message) {
  return error_response(nullptr, -32700, "Parse error: " + std::string(parser_message));
}

std::optional<json> handle_jsonrpc_request(const json& message, const ToolCaller& call_tool) {
  // An explicit null id counts as present and gets an answer. A batch array is not an object, so
  // it gets none.
  if (!message.is_object() || !message.contains("id")) return std::nullopt;
  const json& id = message["id"];
  // A missing or non-string method becomes an empty name and falls through to the -32601 answer.
  const auto method_it = message.find("method");
  const std::string method =
      method_it != message.end() && method_it->is_string() ? method_it->get<std::string>() : std::string();
  const auto params_it = message.find("params");
  const json params = params_it != message.end() ? *params_it : json::object();

  if (method == "initialize") {
    const bool has_version = params.is_object() && params.contains("protocolVersion") &&
                             params["protocolVersion"].is_string();
    // The client's version string is echoed as it stands; the fixed one serves requests without
    // it.
    return result_response(id, {{"protocolVersion", has_version ? params["protocolVersion"] : json("2024-11-05")},
                                {"capabilities", {{"tools", json::object()}}},
                                {"serverInfo", {{"name", "quillary"}, {"version", "1.0.0"}}}});
  }
  if (method == "ping") return result_response(id, json::object());
  if (method == "tools/list") return result_response(id, {{"tools", tool_definitions()}});
  if (method == "tools/call") return result_response(id, call_tool(params));
  return error_response(id, -32601, "Method not found: " + method);
}

}  // namespace quillary
