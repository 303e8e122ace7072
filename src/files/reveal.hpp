#pragma once
#include <filesystem>

namespace quillary {

// Shows the item selected in the desktop's file manager (org.freedesktop.FileManager1.ShowItems
// on the session bus); when no file manager answers, opens the containing folder with the
// default handler. Does not wait; never goes through a shell.
void reveal_in_file_manager(const std::filesystem::path& canonical);

}  // namespace quillary
