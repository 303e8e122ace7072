#pragma once
#include <filesystem>

namespace quillary {

// Moves `from` to `to` only if nothing is at `to`: renameat2 with RENAME_NOREPLACE, else link +
// unlink, else (no hard links either) an exclusive placeholder renamed over. Returns 0, or the error
// number (EEXIST when taken); on failure `from` is left where it was.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace quillary
