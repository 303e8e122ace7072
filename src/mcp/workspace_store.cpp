/*
 * Adapts the file layer's functions to what the workspace tools consume. The project calls,
 * changes included, answer with a project list turned into JSON, while the drawing search and the
 * file grant hand their results on as they are. Changes and grants work on the state in app.files;
 * listing and searching leave the app untouched.
 */
#include "mcp/workspace_store.hpp"

#include "files/folders.hpp"
#include "files/incoming.hpp"
#include "files/projects.hpp"
#include "main/app.hpp"

namespace quillary {

namespace {

// Takes the result by value so that a file-layer call can be wrapped directly. An error message
// passes through unchanged.
std::expected<nlohmann::json, std::string> as_json(std::expected<ProjectList, std::string> list) {
  if (!list) return std::unexpected(list.error());
  return to_json(*list);
}

}  // namespace

std::expected<nlohmann::json, std::string> store_list_projects(App&) { return as_json(list_projects()); }

std::expected<nlohmann::json, std::string> store_create_project(App& app, const std::string& name) {
  return as_json(create_project(app.files, name));
}

std::expected<nlohmann::json, std::string> store_link_folder(App& app, const std::string& project_id,
                                                             const std::string& path) {
  return as_json(link_folder(app.files, project_id, path));
}

std::expected<nlohmann::json, std::string> store_unlink_folder(App& app, const std::string& project_id,
                                                               const std::string& path) {
  return as_json(unlink_folder(app.files, project_id, path));
}

std::expected<std::vector<std::string>, std::string> store_find_drawings(App&, const std::string& project_id,
                                                                         const std::string& query) {
  return find_drawings_sync(project_id, query);
}

std::expected<std::string, std::string> store_allow_file(App& app, const std::string& path) {
  return allow_file(app.files, path);
}

}  // namespace quillary
