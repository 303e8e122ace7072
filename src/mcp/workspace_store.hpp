#pragma once
// The document-store operations the workspace tools use. Project lists are JSON arrays of
// {"id", "name", "roots"} exactly as the store writes them.
#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillary {

class App;

std::expected<nlohmann::json, std::string> store_list_projects(App& app);
std::expected<nlohmann::json, std::string> store_create_project(App& app, const std::string& name);
std::expected<nlohmann::json, std::string> store_link_folder(App& app, const std::string& project_id,
                                                             const std::string& path);
std::expected<nlohmann::json, std::string> store_unlink_folder(App& app, const std::string& project_id,
                                                               const std::string& path);
std::expected<std::vector<std::string>, std::string> store_find_drawings(App& app, const std::string& project_id,
                                                                         const std::string& query);
// The canonical path, now granted for this run.
std::expected<std::string, std::string> store_allow_file(App& app, const std::string& path);

}  // namespace quillary
