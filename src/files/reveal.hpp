#pragma once
#include <expected>
#include <filesystem>
#include <string>

namespace quillary {

// Shows the item selected in the desktop's file manager (org.freedesktop.FileManager1.ShowItems
// on the session bus); when no file manager answers, opens the containing folder with the
// default handler. Waits for the answers, so call it off the main thread; never goes through a
// shell. Fails with the handler's own message when neither could be reached.
std::expected<void, std::string> reveal_in_file_manager(const std::filesystem::path& canonical);

}  // namespace quillary
