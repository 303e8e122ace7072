#pragma once
// Projects: named sets of linked folders, kept in "projects.json" in the application data
// directory and read afresh by every operation. Changes hold `Files::write_lock` from read to write.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillary {

class Files;

struct Project {
  std::string id, name;
  std::vector<std::string> roots;
};
using ProjectList = std::vector<Project>;

nlohmann::json to_json(const ProjectList& list);

std::expected<ProjectList, std::string> list_projects();
std::expected<void, std::string> save_projects(const ProjectList& list);

// True when the canonical `path` lies inside a root of any project (component-wise prefix).
std::expected<bool, std::string> mounted(const std::filesystem::path& path);
// Granted this run, or inside a linked folder; `refusal` otherwise.
std::expected<void, std::string> reachable(Files& files, const std::filesystem::path& path, std::string_view refusal);
bool path_inside(const std::filesystem::path& path, const std::filesystem::path& root);
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);


// Used by the automation tools.
std::expected<ProjectList, std::string> create_project(Files& files, std::string_view name);
std::expected<ProjectList, std::string> link_folder(Files& files, std::string_view project_id, const std::string& path);
std::expected<ProjectList, std::string> unlink_folder(Files& files, std::string_view project_id, const std::string& path);

}  // namespace quillary
