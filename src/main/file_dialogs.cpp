/*
 * Works out the title and starting folder of a file dialog and remembers where the user last chose
 * something. start reads the remembered folder and chosen updates it, both under the mutex;
 * exports have their own memory, while opening, saving and linking folders share one.
 */
#include "main/file_dialogs.hpp"

#include <filesystem>

#include <glib.h>

#include "main/menu_labels.hpp"

namespace quillary {

namespace fs = std::filesystem;

namespace {

std::string_view title_key(FileDialogKind kind) {
  switch (kind) {
    case FileDialogKind::OpenDrawing: return "fileDialog.openDrawing";
    case FileDialogKind::SaveDrawing: return "fileDialog.saveDrawing";
    case FileDialogKind::Export: return "fileDialog.export";
    case FileDialogKind::LinkFolder: return "fileDialog.linkFolder";
  }
  return "fileDialog.openDrawing";
}

// The error_code form makes an unreadable path count as no folder instead of throwing.
bool is_folder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

std::string special_folder(GUserDirectory which) {
  // GLib gives null when the user has no such folder set, and a std::string must not be built from
  // null.
  const char* path = g_get_user_special_dir(which);
  return path ? path : "";
}

}  // namespace

FileDialogs::FileDialogs(Defaults defaults) : defaults_(std::move(defaults)) {}

FileDialogs::Defaults FileDialogs::system_defaults() {
  return {special_folder(G_USER_DIRECTORY_DOCUMENTS), special_folder(G_USER_DIRECTORY_PICTURES), g_get_home_dir()};
}

FileDialog FileDialogs::start(FileDialogKind kind, std::string_view language) const {
  const bool exports = kind == FileDialogKind::Export;
  std::string folder;
  {
    std::lock_guard lock(mutex_);
    folder = exports ? last_exports_ : last_drawings_;
  }
  // A folder since removed is passed over; the user folder may not exist either.
  if (!is_folder(folder)) folder = exports ? defaults_.pictures : defaults_.documents;
  // Last resort is the home folder, and if that is missing too, an empty string.
  if (!is_folder(folder)) folder = is_folder(defaults_.home) ? defaults_.home : "";
  // A label missing in the interface language is taken from English, and failing that the title is
  // empty.
  const auto title = menu_label(language, title_key(kind)).or_else([&] { return menu_label("en", title_key(kind)); });
  return {std::string(title.value_or("")), folder};
}

void FileDialogs::chosen(FileDialogKind kind, const std::string& path) {
  // The folder the dialog showed when the choice was made, for a linked folder too.
  const fs::path folder = fs::path(path).parent_path();
  // A bare file name has no parent, so the remembered folder stays as it was.
  if (folder.empty()) return;
  std::lock_guard lock(mutex_);
  (kind == FileDialogKind::Export ? last_exports_ : last_drawings_) = folder.string();
}

}  // namespace quillary
