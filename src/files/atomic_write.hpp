#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <sys/types.h>
#include <string>
#include <string_view>

namespace quillary {

// The first half of the safe write: a temporary file ".tmp" + 6 random letters or digits, created
// exclusively in the target's directory, given the target's permission bits (or `mode` when one is
// given), written and flushed, but not yet in place. Putting it in place renames it over the
// target and flushes the directory too; on failure, or when it is dropped unplaced, the temporary
// file is removed and the target is left as it was.
class StagedFile {
 public:
  static std::expected<StagedFile, std::string> write(const std::filesystem::path& path, std::string_view bytes,
                                                      std::optional<mode_t> mode = std::nullopt);
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;
  ~StagedFile();

  // Replaces whatever is at the target.
  std::expected<void, std::string> replace();
  // Never replaces what is at the target by then (see rename_no_replace): fails with `taken`.
  std::expected<void, std::string> create(std::string_view taken);

 private:
  StagedFile(std::filesystem::path target, std::filesystem::path temporary)
      : target_(std::move(target)), temporary_(std::move(temporary)) {}
  std::expected<void, std::string> placed(int error, std::optional<std::string_view> taken);

  std::filesystem::path target_, temporary_;  // `temporary_` is empty once placed or moved from
};

// The safe write used for every file the application writes: StagedFile::write, then replace.
std::expected<void, std::string> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                              std::optional<mode_t> mode = std::nullopt);

// The same safe write for a file that must be new: StagedFile::write, then create.
std::expected<void, std::string> atomic_create(const std::filesystem::path& path, std::string_view bytes,
                                               std::string_view taken);

}  // namespace quillary
