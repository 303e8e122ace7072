/*
 * Routes one tool call by its exact name. Search and workspace tools are answered natively, page
 * tools are forwarded with their arguments unchanged, and an unknown name comes back as an error
 * value.
 */
#include "mcp/tools.hpp"

#include <array>
#include <string_view>

#include "mcp/frontend_dispatch.hpp"
#include "mcp/workspace_tools.hpp"

namespace quillary {

using nlohmann::json;

namespace {

constexpr std::array<std::string_view, 9> kPageTools{
    "canvas_get_state", "canvas_add_elements", "canvas_update_elements",
    "canvas_delete_elements", "canvas_history", "canvas_set_view",
    "flowchart_create", "live_list_displays", "live_control"};

}  // namespace

std::expected<json, std::string> execute_tool(App& app, const std::string& name, const json& arguments) {
  if (name == "file_search") return file_search_tool(app, arguments);
  if (name == "workspace_list") return workspace_list_tool(app);
  if (name == "workspace_create") return workspace_create_tool(app, arguments);
  if (name == "workspace_link_folder") return workspace_link_tool(app, arguments, true);
  if (name == "workspace_unlink_folder") return workspace_link_tool(app, arguments, false);
  if (name == "file_manage") {
    // The grant has to come before the page is asked to open the file. A refused grant ends the
    // call here, so the page never hears of it; actions other than "open" pass straight through.
    if (auto admitted = admit_file_to_open(app, arguments); !admitted) return std::unexpected(admitted.error());
    return dispatch_to_frontend(app, name, arguments);
  }
  for (auto tool : kPageTools)
    if (name == tool) return dispatch_to_frontend(app, name, arguments);
  return std::unexpected("未知工具: " + name);
}

}  // namespace quillary
