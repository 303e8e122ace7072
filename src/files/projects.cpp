/*
 * Keeps the project list as a JSON file and answers whether a path may be used. A change locks
 * `write_lock`, reads the list, edits that copy, saves it and returns it, so the caller sees what
 * was stored. Path checks compare components of the paths as given and do not touch the disk,
 * which is why callers canonicalize first.
 */
#include "files/projects.hpp"

#include <algorithm>

#include "files/atomic_write.hpp"
#include "files/data_dir.hpp"
#include "files/drawing_io.hpp"
#include "files/system_error.hpp"
#include "files/files.hpp"
#include "files/names.hpp"
#include "main/uuid.hpp"

namespace quillary {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::vector<std::string> components(const fs::path& path) {
  std::vector<std::string> parts;
  // A trailing slash yields an empty last part; dropping it makes "/a/b/" equal to "/a/b".
  for (const auto& part : path)
    if (!part.empty()) parts.push_back(part.string());
  return parts;
}

std::expected<fs::path, std::string> projects_file() {
  auto dir = app_data_dir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / "projects.json";
}

// The pointer leads into `list` and is valid only until the list grows or goes away.
Project* find_project(ProjectList& list, std::string_view id) {
  auto it = std::ranges::find(list, id, &Project::id);
  return it == list.end() ? nullptr : &*it;
}

void add_root(Project& project, const std::string& root) {
  if (std::ranges::none_of(project.roots, [&](const std::string& r) { return same_path(r, root); }))
    project.roots.push_back(root);
}

}  // namespace

json to_json(const ProjectList& list) {
  json out = json::array();
  for (const auto& p : list) out.push_back({{"id", p.id}, {"name", p.name}, {"roots", p.roots}});
  return out;
}

bool same_path(const fs::path& a, const fs::path& b) { return components(a) == components(b); }

bool path_inside(const fs::path& path, const fs::path& root) {
  const auto inner = components(path), outer = components(root);
  // Whole components are compared, so "/a/bc" is not inside "/a/b", while a root counts as inside
  // itself. The length test comes first because `std::equal` would otherwise read past the end of
  // a shorter path.
  return outer.size() <= inner.size() && std::equal(outer.begin(), outer.end(), inner.begin()) &&
         (path.is_absolute() == root.is_absolute());
}

std::expected<ProjectList, std::string> list_projects() {
  auto file = projects_file();
  if (!file) return std::unexpected(file.error());
  auto bytes = read_bytes(*file);
  if (!bytes) {
    // Only an absent file gives the default project, which is not written until a change is saved.
    // Other read errors are passed on; treating them as an empty list would let the next change
    // overwrite the stored projects.
    if (nothing_at(file->c_str())) return ProjectList{{"default", "我的工作区", {}}};
    return std::unexpected(bytes.error());
  }
  try {
    const json parsed = json::parse(*bytes);
    ProjectList list;
    // A value that is not an array, or an item lacking a field or holding the wrong type, throws.
    // One bad item thus fails the whole read instead of being lost at the next save.
    for (const json& item : parsed.get_ref<const json::array_t&>())
      list.push_back({item.at("id").get<std::string>(), item.at("name").get<std::string>(),
                      item.at("roots").get<std::vector<std::string>>()});
    return list;
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

// Takes no lock itself: the changes below call it with `write_lock` held, and locking that mutex
// again would deadlock.
std::expected<void, std::string> save_projects(const ProjectList& list) {
  auto file = projects_file();
  if (!file) return std::unexpected(file.error());
  return atomic_write(*file, to_json(list).dump());
}

std::expected<bool, std::string> mounted(const fs::path& path) {
  auto list = list_projects();
  if (!list) return std::unexpected(list.error());
  for (const auto& project : *list)
    for (const auto& root : project.roots)
      if (path_inside(path, root)) return true;
  return false;
}

std::expected<void, std::string> reachable(Files& files, const fs::path& path, std::string_view refusal) {
  // The grant is tried first, which spares reading the project file. It matches exact text, so
  // `path` must be canonical.
  if (files.granted(path.string())) return {};
  auto inside = mounted(path);
  if (!inside) return std::unexpected(inside.error());
  if (!*inside) return std::unexpected(std::string(refusal));
  return {};
}

std::expected<ProjectList, std::string> create_project(Files& files, std::string_view name) {
  const std::string trimmed = trim(name);
  if (trimmed.empty()) return std::unexpected("项目名称不能为空");
  // Locked before the read: two changes starting from the same list would otherwise each save
  // their own copy, and the later one would drop the other's project.
  std::lock_guard lock(files.write_lock);
  auto list = list_projects();
  if (!list) return list;
  list->push_back({new_uuid(), trimmed, {}});
  if (auto saved = save_projects(*list); !saved) return std::unexpected(saved.error());
  return list;
}

std::expected<ProjectList, std::string> link_folder(Files& files, std::string_view project_id, const std::string& path) {
  std::error_code ec;
  const fs::path canonical = fs::canonical(path, ec);
  if (ec) return std::unexpected(ec.message());
  if (!fs::is_directory(canonical, ec)) return std::unexpected("目标路径不是有效目录");
  std::lock_guard lock(files.write_lock);
  auto list = list_projects();
  if (!list) return list;
  Project* project = find_project(*list, project_id);
  if (!project) return std::unexpected("项目不存在");
  // Linking a folder the project already has adds nothing and still succeeds.
  add_root(*project, canonical.string());
  if (auto saved = save_projects(*list); !saved) return std::unexpected(saved.error());
  return list;
}

std::expected<ProjectList, std::string> unlink_folder(Files& files, std::string_view project_id, const std::string& path) {
  std::lock_guard lock(files.write_lock);
  auto list = list_projects();
  if (!list) return list;
  Project* project = find_project(*list, project_id);
  if (!project) return std::unexpected("项目不存在");
  std::error_code ec;
  // Failure is allowed here. A folder deleted from disk has no canonical path, but can still be
  // unlinked by the text of its stored root. A path that matches no root leaves the list unchanged
  // and is no error.
  const fs::path canonical = fs::canonical(path, ec);
  std::erase_if(project->roots, [&](const std::string& root) {
    return same_path(root, path) || (!ec && same_path(root, canonical));
  });
  if (auto saved = save_projects(*list); !saved) return std::unexpected(saved.error());
  return list;
}

}  // namespace quillary
