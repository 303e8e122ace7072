#pragma once
// Where a file dialog opens and what it is called: the folder last used for its kind of file (this
// session), else the user's Documents folder for drawings and Pictures folder for exports; the
// title in the interface language.
#include <mutex>
#include <string>
#include <string_view>

namespace quillary {

enum class FileDialogKind { OpenDrawing, SaveDrawing, Export, LinkFolder };

struct FileDialog {
  std::string title;
  std::string folder;  // empty: the platform's own choice
};

class FileDialogs {
 public:
  // Folders a dialog falls back to; empty ones fall back to the home folder.
  struct Defaults {
    std::string documents, pictures, home;
  };
  explicit FileDialogs(Defaults defaults);
  // The user's XDG Documents, Pictures and home folders.
  static Defaults system_defaults();

  FileDialog start(FileDialogKind kind, std::string_view language) const;
  // The user chose `path` (a file or a folder): the next dialog of its kind opens where it was.
  void chosen(FileDialogKind kind, const std::string& path);

 private:
  const Defaults defaults_;
  mutable std::mutex mutex_;
  std::string last_drawings_, last_exports_;
};

}  // namespace quillary
