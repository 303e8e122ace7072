/*
 * Carries out the page's commands to open, save, rename and create drawings, and to keep recovery
 * drafts. Access rests on grants that Files holds under canonical paths: opening, creating and
 * writing to a new place add one, renaming moves it, and saving back to a known path requires it.
 * Opening and saving return a stamp, which the page sends with its next save to that path. Changes
 * to drawings take `write_lock`, while drafts live in the application data directory and use no
 * grants. Cancelling a dialog gives null rather than an error.
 */
#include "files/drawing_commands.hpp"

#include <chrono>
#include <filesystem>

#include "files/atomic_write.hpp"
#include "files/data_dir.hpp"
#include "files/drawing_io.hpp"
#include "files/system_error.hpp"
#include "files/names.hpp"
#include "files/no_replace.hpp"
#include "files/projects.hpp"
#include "files/recovery_drafts.hpp"
#include "main/app.hpp"
#include "settings/app_settings.hpp"
#include "main/uuid.hpp"

namespace quillary {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTooLarge = "画稿超出 25 MB 上限";
constexpr std::string_view kWrongExtension = "请选择 .quillary、.sketchloom 或 .json 扩展名";
constexpr std::string_view kTaken = "同名画稿已存在";

// Follows symbolic links, so one file has one spelling in the grants. The path must exist, which
// is why new files are resolved only after they are written.
std::expected<fs::path, std::string> resolve(const fs::path& path) {
  std::error_code ec;
  fs::path resolved = fs::canonical(path, ec);
  if (ec) return std::unexpected(ec.message());
  return resolved;
}

json saved(const fs::path& path, const std::string& stamp) { return {{"path", path.string()}, {"stamp", stamp}}; }

// A path sent by the page must pass `reachable`; one picked in the dialog skips that check, since
// the user chose it. Both ways then read the file, grant it and return its path, stamp and a token
// for the text.
Result open_file(const Call& call) {
  Files& files = call.app.files;
  fs::path path;
  if (auto given = call.args.opt_str("path")) {
    auto resolved = resolve(*given);
    if (!resolved) return std::unexpected(resolved.error());
    if (auto ok = reachable(files, *resolved, "请通过打开对话框选择文件"); !ok) return std::unexpected(ok.error());
    path = std::move(*resolved);
  } else {
    auto& dialogs = call.app.file_dialogs;
    auto chosen = call.app.host.choose_open_file(dialogs.start(FileDialogKind::OpenDrawing, interface_language()),
                                                 {{"Quillary", {"quillary", "sketchloom", "json"}}});
    if (!chosen) return nullptr;
    dialogs.chosen(FileDialogKind::OpenDrawing, *chosen);
    auto resolved = resolve(*chosen);
    if (!resolved) return std::unexpected(resolved.error());
    path = std::move(*resolved);
  }
  auto document = read_drawing(path);
  if (!document) return std::unexpected(document.error());
  // Granted only once the read has succeeded, so a file that could not be read gains no grant
  // here.
  files.grant(path.string());
  // The text reaches the page as bytes through its own scheme, collected once with this token.
  std::string token = call.app.handouts.give(call.window, std::move(document->text));
  return json{{"path", std::move(document->path)}, {"stamp", std::move(document->stamp)}, {"token", std::move(token)}};
}

// Writes without a stamp check (a new place), then grants the canonical path.
Result write_new(Files& files, const fs::path& target, const std::string& text, bool make_parents = false) {
  // Held to the end of the function, so the write, the resolving and the grant happen as one step
  // for others that take this lock.
  std::lock_guard lock(files.write_lock);
  if (make_parents && target.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return std::unexpected(ec.message());
  }
  if (auto written = atomic_write(target, text); !written) return std::unexpected(written.error());
  auto resolved = resolve(target);
  if (!resolved) return std::unexpected(resolved.error());
  files.grant(resolved->string());
  // The digest of the text just written becomes the stamp for the page's next save.
  return saved(*resolved, digest(text));
}

// With a path, this overwrites a drawing that is already granted, provided the stamp check passes.
// Without one, it asks the user for a place and writes there without a stamp. The size limit is
// not tested here but in the check registered along with the command.
Result save_file(const Call& call) {
  Files& files = call.app.files;
  const std::string& text = call.args.str("text");
  if (auto given = call.args.opt_str("path")) {
    auto resolved = resolve(*given);
    if (!resolved) return std::unexpected(resolved.error());
    // The grant is looked up under the canonical path, so a link to a granted file is accepted as
    // that file.
    if (!supported(*resolved) || !files.granted(resolved->string())) return std::unexpected("文件未打开");
    // Holds the write lock only for the check and the rename, not while the text is written.
    auto stamp = checked_write(*resolved, call.args.str("stamp"), text, &files.write_lock);
    if (!stamp) return std::unexpected(stamp.error());
    return saved(*resolved, *stamp);
  }
  auto& dialogs = call.app.file_dialogs;
  auto chosen = call.app.host.choose_save_file(dialogs.start(FileDialogKind::SaveDrawing, interface_language()),
                                               call.args.str("name"), {});
  if (!chosen) return nullptr;
  dialogs.chosen(FileDialogKind::SaveDrawing, *chosen);
  // The dialog is given no file filter, so the extension the user typed is checked afterwards,
  // before anything is written.
  if (!supported(*chosen)) return std::unexpected(std::string(kWrongExtension));
  return write_new(files, *chosen, text);
}

Result save_file_to_path(const Call& call) {
  const std::string& text = call.args.str("text");
  // Size and extension are checked before write_new, so a refused call leaves no new folders
  // behind.
  if (text.size() > kMaxDrawingBytes) return std::unexpected(std::string(kTooLarge));
  const fs::path path = call.args.str("path");
  if (!supported(path)) return std::unexpected(std::string(kWrongExtension));
  return write_new(call.app.files, path, text, true);
}

// Renames within the drawing's own folder and carries its grant over to the new path. Returns the
// canonical path in use afterwards.
Result rename_drawing(const Call& call) {
  Files& files = call.app.files;
  auto current = resolve(call.args.str("path"));
  if (!current) return std::unexpected(current.error());
  if (!supported(*current)) return std::unexpected("仅支持重命名 .quillary、.sketchloom 或 .json 画稿");
  if (auto ok = reachable(files, *current, "文件未授权"); !ok) return std::unexpected(ok.error());
  const std::string name = trim(call.args.str("newName"));
  if (!acceptable_name(name)) return std::unexpected("文件名无效");
  std::string file_name = name;
  // A name without a known drawing extension gets the current one: "v1.2" for "plan.json" becomes
  // "v1.2.json". A name that brings its own, such as "v2.quillary", is left as typed.
  if (!ends_with_ci(name, ".quillary") && !ends_with_ci(name, ".sketchloom") && !ends_with_ci(name, ".json")) {
    const std::string ext = current->extension().string();
    file_name += ext.size() > 1 ? ext : ".quillary";
  }
  if (!current->has_parent_path()) return std::unexpected("文件位置无效");
  const fs::path target = current->parent_path() / file_name;
  // An unchanged name must return here, as the rename below would find the drawing itself in the
  // way and report the name as taken.
  if (target == *current) return current->string();
  // The move itself refuses a taken name, so a file that appeared meanwhile is never replaced.
  std::lock_guard lock(files.write_lock);
  if (const int error = rename_no_replace(*current, target); error != 0)
    return std::unexpected(error == EEXIST ? std::string(kTaken) : errno_message(error));
  auto renamed = resolve(target);
  if (!renamed) return std::unexpected(renamed.error());
  // Without this the grant would stay on the old path and the next save_file to the new one would
  // be refused.
  files.move_grant(current->string(), renamed->string());
  return renamed->string();
}

// Creates an empty drawing in a mounted folder and returns its path, with no stamp. The folder is
// made canonical first, so the mount check applies to the real directory and not to a link leading
// to it.
Result create_drawing_in_folder(const Call& call) {
  Files& files = call.app.files;
  auto dir = resolve(call.args.str("dirPath"));
  if (!dir) return std::unexpected(dir.error());
  std::error_code ec;
  const bool is_dir = fs::is_directory(*dir, ec);
  // A failure of the mount lookup itself is reported before the folder is judged.
  auto inside = mounted(*dir);
  if (!inside) return std::unexpected(inside.error());
  if (!is_dir || !*inside) return std::unexpected("目录未挂载或无效");
  const std::string name = trim(call.args.str("name"));
  if (!acceptable_name(name)) return std::unexpected("文件名无效");
  const fs::path target = *dir / (is_document_name(name) ? name : name + ".quillary");

  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // Milliseconds since 1970; a clock set earlier than that gives 0 instead of a negative number.
  const auto millis = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
  const json document = {{"background", available_background(call.args.opt_str("background").value_or("paper"))},
                         {"documentId", new_uuid()},
                         {"json", {{"objects", json::array()}}},
                         {"updatedAt", millis},
                         {"version", 4}};
  std::lock_guard lock(files.write_lock);
  // Creation refuses a name that is already taken, so an existing drawing is not overwritten with
  // an empty one.
  if (auto written = atomic_create(target, document.dump(), kTaken); !written) return std::unexpected(written.error());
  auto created = resolve(target);
  if (!created) return std::unexpected(created.error());
  files.grant(created->string());
  return created->string();
}

// With an id, the draft of that one document; without, the single draft of earlier versions.
// With a name, the text is the drawing's own and the stored draft wraps the two, built here
// rather than in the page so that the drawing crosses once, as it is.
Result recovery(const Call& call) {
  // The kind of `text` selects the action: anything but a string reads the draft, an empty string
  // deletes it, and other text replaces it. The same three cases apply with and without an id.
  auto dir = app_data_dir();
  if (!dir) return std::unexpected(dir.error());
  const json& given = call.args.value("text");
  const std::string* text = given.is_string() ? &given.get_ref<const std::string&>() : nullptr;
  // The limit covers the text as sent, before draft_text wraps it with the name.
  if (text && text->size() > kMaxDrawingBytes) return std::unexpected(std::string(kTooLarge));
  const auto name = call.args.opt_str("name");
  if (auto id = call.args.opt_str("id")) {
    const RecoveryDrafts drafts(*dir);
    if (!text) {
      auto stored = drafts.read(*id);
      if (!stored) return std::unexpected(stored.error());
      // Having no stored draft is not an error; the page gets null.
      return *stored ? json(**stored) : json(nullptr);
    }
    auto done = text->empty() ? drafts.remove(*id) : drafts.write(*id, name ? draft_text(*name, *text) : *text);
    if (!done) return std::unexpected(done.error());
    return nullptr;
  }
  const fs::path draft = *dir / "current-draft.json";
  if (!text) {
    auto bytes = read_bytes(draft);
    if (bytes) return *bytes;
    // The read is tried first, and only its failure is examined: no file means no draft and gives
    // null, while a file that is there but unreadable gives the read's error.
    if (nothing_at(draft.c_str())) return nullptr;
    return std::unexpected(bytes.error());
  }
  if (text->empty()) {
    std::error_code ec;
    // Removing a draft that does not exist sets no error, so deleting twice succeeds.
    fs::remove(draft, ec);
    if (ec) return std::unexpected(ec.message());
    return nullptr;
  }
  if (auto written = atomic_write(draft, name ? draft_text(*name, *text) : *text); !written)
    return std::unexpected(written.error());
  return nullptr;
}

// Every document's draft, oldest first: [{"id", "text"}].
Result recovery_drafts(const Call& call) {
  // Asking for the directory also creates it, so on a first start there is a folder to list from.
  auto dir = app_data_dir();
  if (!dir) return std::unexpected(dir.error());
  auto drafts = RecoveryDrafts(*dir).list();
  if (!drafts) return std::unexpected(drafts.error());
  json list = json::array();
  // The strings are moved rather than copied, as each draft may hold a whole drawing.
  for (auto& draft : *drafts) list.push_back({{"id", std::move(draft.id)}, {"text", std::move(draft.text)}});
  return list;
}

}  // namespace

void register_drawing_commands(App& app) {
  app.commands.define("open_file", open_file);
  // The third argument holds the size limit for save_file, whose handler does not repeat it.
  // Without it, oversized text would reach the handler unchecked.
  app.commands.define("save_file", save_file, [](const Args& args) -> std::optional<std::string> {
    if (args.str("text").size() > kMaxDrawingBytes) return std::string(kTooLarge);
    return std::nullopt;
  });
  app.commands.define("save_file_to_path", save_file_to_path);
  app.commands.define("rename_drawing", rename_drawing);
  app.commands.define("create_drawing_in_folder", create_drawing_in_folder);
  app.commands.define("recovery", recovery);
  app.commands.define("recovery_drafts", recovery_drafts);
}

}  // namespace quillary
