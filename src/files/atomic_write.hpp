#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <sys/types.h>
#include <string>
#include <string_view>

namespace quillary {

// The safe write used for every file the application writes: a temporary file ".tmp" + 6 random
// letters or digits, created exclusively in the target's directory, given the target's permission
// bits (or `mode` when one is given), written, flushed, renamed over the target; then the directory
// is flushed too. On failure the temporary file is removed and the target is left as it was.
std::expected<void, std::string> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                              std::optional<mode_t> mode = std::nullopt);

// The same safe write for a file that must be new: the final step never replaces what is at the
// path by then (see rename_no_replace) and fails with `taken` instead.
std::expected<void, std::string> atomic_create(const std::filesystem::path& path, std::string_view bytes,
                                               std::string_view taken);

}  // namespace quillary
