#pragma once
#include <filesystem>

namespace quillary {

// Moves `from` to `to` in one step only if nothing is at `to`: renameat2 with RENAME_NOREPLACE, or
// link + unlink on file systems that lack it. Returns 0, or the error number (EEXIST when taken).
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace quillary
