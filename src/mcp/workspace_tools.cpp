/*
 * Implements the native tools: each reads its arguments leniently, calls the store, and wraps the
 * answer together with the values it actually used. Tools that change a workspace also emit an
 * event to the "main" window, but only after the store has succeeded, so a failed call announces
 * nothing. The file grant returns no value; it only decides whether the call may go on.
 */
#include "mcp/workspace_tools.hpp"

#include <optional>

#include "main/app.hpp"
#include "mcp/workspace_store.hpp"

namespace quillary {

using nlohmann::json;

namespace {

// A string argument; any other JSON type counts as absent.
std::optional<std::string> string_arg(const json& arguments, const char* key) {
  if (!arguments.is_object()) return std::nullopt;
  auto it = arguments.find(key);
  // A wrong type is not reported: a project_id of 5 is treated as missing, so the callers here
  // fall back to "default".
  if (it == arguments.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

void announce_workspace_change(App& app, json payload) { app.host.emit("main", "mcp-workspace-updated", payload); }

}  // namespace

ToolValue file_search_tool(App& app, const json& arguments) {
  const std::string project = string_arg(arguments, "project_id").value_or("default");
  const std::string query = string_arg(arguments, "query").value_or("");
  auto found = store_find_drawings(app, project, query);
  if (!found) return std::unexpected(found.error());
  return json{{"project_id", project}, {"query", query}, {"files", *found}};
}

ToolValue workspace_list_tool(App& app) {
  auto projects = store_list_projects(app);
  if (!projects) return std::unexpected(projects.error());
  return json{{"projects", *projects}};
}

ToolValue workspace_create_tool(App& app, const json& arguments) {
  const auto name = string_arg(arguments, "name");
  if (!name) return std::unexpected("缺少 name 参数");
  const auto switch_it = arguments.find("switch_to");
  // Switching is the default, and only a JSON false turns it off: 0 or the string "false" still
  // switches.
  const bool switch_to = switch_it != arguments.end() && switch_it->is_boolean() ? switch_it->get<bool>() : true;
  auto projects = store_create_project(app, *name);
  if (!projects) return std::unexpected(projects.error());
  std::string created;
  // Takes the last entry for the new project, which relies on the store appending it. Without a
  // string id there, created stays empty.
  if (projects->is_array() && !projects->empty() && projects->back().contains("id") &&
      projects->back()["id"].is_string())
    created = projects->back()["id"].get<std::string>();
  // A null selection tells the listener of a change without naming a project to select.
  announce_workspace_change(app, {{"selectProjectId", switch_to ? json(created) : json(nullptr)}});
  return json{{"created_id", created}, {"projects", *projects}};
}

ToolValue workspace_link_tool(App& app, const json& arguments, bool link) {
  const std::string project = string_arg(arguments, "project_id").value_or("default");
  const auto path = string_arg(arguments, "path");
  if (!path) return std::unexpected("缺少 path 参数");
  auto projects = link ? store_link_folder(app, project, *path) : store_unlink_folder(app, project, *path);
  if (!projects) return std::unexpected(projects.error());
  // The empty payload carries no selectProjectId, unlike the event for a new project.
  announce_workspace_change(app, json::object());
  return json{{"project_id", project}, {link ? "linked_path" : "unlinked_path", *path}, {"projects", *projects}};
}

std::expected<void, std::string> admit_file_to_open(App& app, const json& arguments) {
  // An absent action compares unequal to "open", so it is let through as well.
  if (string_arg(arguments, "action") != "open") return {};
  const auto path = string_arg(arguments, "path");
  if (!path) return std::unexpected("open 操作必须提供 path 参数");
  auto granted = store_allow_file(app, *path);
  if (!granted) return std::unexpected(granted.error());
  return {};
}

}  // namespace quillary
