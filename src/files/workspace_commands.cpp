/*
 * Registers the commands that edit the project list, browse folders, search for drawings and
 * reveal a file. Each handler takes a Call and returns JSON or an error text. The workspace
 * command loads, edits and saves the list under the files' write lock, so two edits made through
 * it cannot overwrite each other. Searches are handed to the blocking pool.
 */
#include "files/workspace_commands.hpp"

#include <boost/asio/post.hpp>
#include <filesystem>
#include <future>

#include "files/folders.hpp"
#include "files/names.hpp"
#include "files/projects.hpp"
#include "files/reveal.hpp"
#include "main/app.hpp"
#include "main/uuid.hpp"
#include "settings/app_settings.hpp"

namespace quillary {

namespace fs = std::filesystem;

namespace {

Result workspace(const Call& call) {
  const std::string action = call.args.str("action");
  // Stays empty for other actions and when no folder was picked; such a mount saves and returns
  // the list with no root added.
  std::optional<std::string> chosen;
  if (action == "mount") {  // before any lock
    auto& dialogs = call.app.file_dialogs;
    chosen = call.app.host.choose_folder(dialogs.start(FileDialogKind::LinkFolder, interface_language()));
    if (chosen) dialogs.chosen(FileDialogKind::LinkFolder, *chosen);
  }

  Files& files = call.app.files;
  std::lock_guard lock(files.write_lock);
  auto list = list_projects();
  if (!list) return std::unexpected(list.error());
  if (action == "read") return to_json(*list);

  if (action == "mount") {
    if (list->empty()) return std::unexpected("目录列表初始化失败");
    const std::string id = call.args.str("id");
    auto project = std::ranges::find(*list, id, &Project::id);
    // An unknown id falls back to the first project, which exists because an empty list was
    // refused above.
    if (project == list->end()) project = list->begin();
    if (chosen) {
      std::error_code ec;
      // Resolves links and fails for a folder that does not exist, so only a real, absolute path
      // is stored.
      const fs::path root = fs::canonical(*chosen, ec);
      if (ec) return std::unexpected(ec.message());
      // Linking the same folder twice leaves a single root.
      if (std::ranges::none_of(project->roots, [&](const std::string& r) { return same_path(r, root); }))
        project->roots.push_back(root.string());
    }
  } else if (action == "create") {
    const std::string name = trim(call.args.str("value"));
    if (name.empty()) return std::unexpected("操作无效");
    list->push_back({new_uuid(), name, {}});
  } else if (action == "unmount") {
    // Not passed through canonical, which would fail for a folder deleted since it was linked. The
    // root is dropped from every project that has it.
    const fs::path value = call.args.str("value");
    for (auto& project : *list)
      std::erase_if(project.roots, [&](const std::string& root) { return same_path(root, value); });
  } else {
    return std::unexpected("操作无效");
  }
  // Refused actions return before this point and leave the stored list as it was.
  if (auto saved = save_projects(*list); !saved) return std::unexpected(saved.error());
  return to_json(*list);
}

Result find_drawings(const Call& call) {
  // The walk runs on the pool for blocking work; this task thread waits for it.
  std::packaged_task<std::expected<std::vector<std::string>, std::string>()> walk(
      [id = call.args.str("id"), query = call.args.str("query")] { return find_drawings_sync(id, query); });
  // The future has to be taken before the task is moved into the pool.
  auto found = walk.get_future();
  boost::asio::post(call.app.runtime.blocking, std::move(walk));
  try {
    // Blocks until the walk ends and rethrows whatever it threw, which the catch below turns into
    // an error text.
    auto paths = found.get();
    if (!paths) return std::unexpected(paths.error());
    return *paths;
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

Result reveal_file(const Call& call) {
  std::error_code ec;
  const fs::path path = fs::canonical(call.args.str("path"), ec);
  if (ec) return std::unexpected(ec.message());
  // The check sees the resolved path, the same one that is then revealed, so a link cannot stand
  // in for its target.
  if (auto allowed = reachable(call.app.files, path, "路径未授权"); !allowed) return std::unexpected(allowed.error());
  if (auto shown = reveal_in_file_manager(path); !shown) return std::unexpected(shown.error());
  return nullptr;
}

}  // namespace

void register_workspace_commands(App& app) {
  app.commands.define("workspace", workspace);
  app.commands.define("list_folder", [](const Call& call) -> Result {
    auto entries = list_folder(call.args.str("path"));
    if (!entries) return std::unexpected(entries.error());
    return to_json(*entries);
  });
  app.commands.define("create_subfolder", [](const Call& call) -> Result {
    auto created = create_subfolder(call.args.str("dirPath"), call.args.str("name"));
    if (!created) return std::unexpected(created.error());
    return *created;
  });
  app.commands.define("find_drawings", find_drawings);
  app.commands.define("reveal_file", reveal_file);
}

}  // namespace quillary
