/*
 * Lists one folder, creates a sub-folder, or searches whole project trees, with failures returned
 * as message strings. Listing and creating take a path from the caller, so they resolve it to its
 * canonical form and then require it to lie in a linked root. The search takes a project id
 * instead and starts from the roots stored for it, so it needs no such check.
 */
#include "files/folders.hpp"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <glib.h>
#include <set>
#include <sys/stat.h>

#include "files/drawing_io.hpp"
#include "files/names.hpp"
#include "files/projects.hpp"
#include "files/system_error.hpp"

namespace quillary {

namespace fs = std::filesystem;

namespace {

// File names on Linux may hold arbitrary bytes, while JSON text needs UTF-8. Only the displayed
// name is repaired this way; `Entry::path` keeps the original bytes, so it still leads to the
// file.
std::string valid_utf8(const std::string& bytes) {
  gchar* valid = g_utf8_make_valid(bytes.c_str(), static_cast<gssize>(bytes.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

}  // namespace

nlohmann::json to_json(const std::vector<Entry>& entries) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& e : entries) out.push_back({{"path", e.path}, {"name", e.name}, {"folder", e.folder}});
  return out;
}

std::expected<std::vector<Entry>, std::string> list_folder(const std::string& path) {
  std::error_code ec;
  // Links and ".." are resolved before the root check, which therefore judges the folder's real
  // place.
  const fs::path dir = fs::canonical(path, ec);
  if (ec) return std::unexpected(ec.message());
  auto inside = mounted(dir);
  if (!inside) return std::unexpected(inside.error());
  if (!*inside) return std::unexpected("目录未挂载");

  std::vector<Entry> entries;
  fs::directory_iterator it(dir, ec), end;
  if (ec) return std::unexpected(ec.message());
  for (; it != end; it.increment(ec)) {
    if (ec) return std::unexpected(ec.message());
    const std::string name = it->path().filename().string();
    if (name.starts_with(".")) continue;
    // The link itself is examined, not its target, so it counts as neither a folder nor a regular
    // file and is dropped below.
    const fs::file_status status = it->symlink_status(ec);
    if (ec) return std::unexpected(ec.message());
    const bool folder = fs::is_directory(status);
    if (!folder && !(fs::is_regular_file(status) && supported(it->path()))) continue;
    entries.push_back({it->path().string(), valid_utf8(name), folder});
  }
  // A failed increment turns the iterator into the end iterator, which leaves the loop; without
  // this check a partly read folder would pass for a complete one.
  if (ec) return std::unexpected(ec.message());

  std::vector<std::pair<std::string, Entry>> keyed;
  // The lower-cased key is made once per entry rather than at each comparison. `std::move` is only
  // a cast here, so `lower` still reads the intact name.
  for (auto& e : entries) keyed.emplace_back(lower(e.name), std::move(e));
  // Stable, so names with equal keys, such as "A" and "a", keep the order in which the directory
  // gave them.
  std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) {
    if (a.second.folder != b.second.folder) return a.second.folder;
    return a.first < b.first;
  });
  std::vector<Entry> sorted;
  for (auto& [key, e] : keyed) sorted.push_back(std::move(e));
  return sorted;
}

std::expected<std::string, std::string> create_subfolder(const std::string& dir_path, std::string_view name) {
  std::error_code ec;
  const fs::path dir = fs::canonical(dir_path, ec);
  if (ec) return std::unexpected(ec.message());
  const bool is_dir = fs::is_directory(dir, ec);
  auto inside = mounted(dir);
  if (!inside) return std::unexpected(inside.error());
  if (!is_dir || !*inside) return std::unexpected("目录未挂载或无效");
  const std::string trimmed = trim(name);
  if (!acceptable_name(trimmed)) return std::unexpected("文件夹名称无效");
  const fs::path target = dir / trimmed;
  // The link status makes a dangling symbolic link count as taken too. If another process creates
  // the name after this test, `mkdir` fails and its error is returned.
  if (fs::exists(fs::symlink_status(target, ec))) return std::unexpected("同名目录已存在");
  if (::mkdir(target.c_str(), 0777) != 0) return std::unexpected(errno_message());
  const fs::path canonical = fs::canonical(target, ec);
  if (ec) return std::unexpected(ec.message());
  return canonical.string();
}

std::expected<std::vector<std::string>, std::string> find_drawings_sync(std::string_view project_id,
                                                                        std::string_view query) {
  auto list = list_projects();
  if (!list) return std::unexpected(list.error());
  std::deque<fs::path> queue;
  const bool all = project_id.empty() || project_id == "*";
  bool found_project = all;
  for (const auto& project : *list) {
    if (!all && project.id != project_id) continue;
    found_project = true;
    queue.insert(queue.end(), project.roots.begin(), project.roots.end());
    if (!all) break;
  }
  if (!found_project) return std::unexpected("项目不存在");

  // An empty query gives an empty needle, which is found in every name, so all supported drawings
  // match up to the cap.
  const std::string needle = lower(trim(query));
  std::set<fs::path> visited;
  std::vector<fs::path> results;
  while (!queue.empty()) {
    fs::path folder = std::move(queue.front());
    queue.pop_front();
    // Roots may overlap: with "/a" and "/a/b" linked, "/a/b" is queued both as a root and as a
    // child of "/a", but is read once.
    if (!visited.insert(folder).second) continue;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    // An unreadable or vanished folder is passed over, so one bad root does not fail the whole
    // search.
    if (ec) continue;
    for (; it != end; it.increment(ec)) {
      if (ec) break;
      const std::string name = it->path().filename().string();
      if (name.starts_with(".")) continue;
      std::error_code status_ec;
      const fs::file_status status = it->symlink_status(status_ec);
      if (status_ec) continue;
      if (fs::is_directory(status)) {
        queue.push_back(it->path());
      } else if (fs::is_regular_file(status) && supported(it->path()) &&
                 lower(valid_utf8(name)).find(needle) != std::string::npos) {
        results.push_back(it->path());
        if (results.size() == kSearchCap)
          return std::vector<std::string>(results.begin(), results.end());
      }
    }
  }
  std::ranges::sort(results);
  return std::vector<std::string>(results.begin(), results.end());
}

}  // namespace quillary
