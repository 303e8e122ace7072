/*
 * Writes a file in two steps so that a reader of the target finds either the old content or the
 * whole new one. StagedFile::write fills and flushes a temporary file beside the target; replace
 * or create then renames it into place, and both finish in placed. The temporary sits in the same
 * directory because a rename cannot cross file systems. Until placing succeeds, the StagedFile
 * owns the temporary and its destructor removes it.
 */
#include "files/atomic_write.hpp"

#include <array>
#include <cstdint>
#include <ctime>
#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/no_replace.hpp"
#include "files/system_calls.hpp"
#include "files/system_error.hpp"

namespace quillary {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string temporary_name() {
  std::array<unsigned char, 6> random{};
  if (RAND_bytes(random.data(), random.size()) != 1) {
    // No entropy source: fall back on the clock and the process id; exclusive creation still protects us.
    auto seed = static_cast<unsigned long>(::getpid()) ^ static_cast<unsigned long>(::time(nullptr)) ^
                reinterpret_cast<std::uintptr_t>(&random);
    // Each byte takes the low eight bits after a further shift by five, so neighbouring bytes
    // share some bits.
    for (auto& byte : random) byte = static_cast<unsigned char>(seed >>= 5);
  }
  std::string name = ".tmp";
  // The remainder picks one of 62 characters: byte 200 gives 200 - 3 * 62 = 14, which is 'O'.
  for (unsigned char byte : random) name += kAlphabet[byte % kAlphabet.size()];
  return name;
}

// Creates the temporary file; a name already taken (say, left by a killed process) is skipped.
std::expected<std::pair<int, fs::path>, std::string> create_temporary(const fs::path& dir) {
  // Only a name collision is worth another try; other errors, such as a missing folder, end the
  // loop at once.
  for (int attempt = 0; attempt < 64; ++attempt) {
    fs::path candidate = dir / temporary_name();
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return std::pair{fd, candidate};
    if (errno != EEXIST) return std::unexpected(errno_message());
  }
  return std::unexpected(errno_message(EEXIST));
}

// An explicit `mode` wins; otherwise an existing target's permissions are copied. With no target
// yet, the file keeps what open gave it: 0666 less the umask.
std::expected<void, std::string> fill(int fd, const fs::path& target, std::string_view bytes,
                                      std::optional<mode_t> mode) {
  struct stat existing {};
  if (mode) {
    if (::fchmod(fd, *mode) != 0) return std::unexpected(errno_message());
  } else if (::stat(target.c_str(), &existing) == 0) {
    // The mask drops the file-type bits: 0100644 becomes 0644.
    if (::fchmod(fd, existing.st_mode & 07777) != 0) return std::unexpected(errno_message());
  } else if (errno != ENOENT) {
    return std::unexpected(errno_message());
  }
  // write may take only part of the data, so the loop carries on from the first unwritten byte.
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno_message());
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the target's
  // name on an incomplete file.
  if (system_calls().fsync(fd) != 0) return std::unexpected(errno_message());
  return {};
}

// Makes the rename itself durable, as far as the folder's file system can. The file is in place by
// then, so a failure here cannot undo the save: reporting it would only make the next save see a
// stamp it does not expect.
void flush_directory(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)system_calls().fsync(fd);
  ::close(fd);
}

}  // namespace

std::expected<StagedFile, std::string> StagedFile::write(const fs::path& path, std::string_view bytes,
                                                         std::optional<mode_t> mode) {
  const fs::path dir = path.parent_path();
  // A bare name such as "a.json" has an empty parent path and is refused here.
  if (dir.empty() || !path.has_filename()) return std::unexpected("文件位置无效");
  auto created = create_temporary(dir);
  if (!created) return std::unexpected(created.error());
  auto [fd, temporary] = *created;
  auto filled = fill(fd, path, bytes, mode);
  // The close comes first in the condition so that it runs even after a failed fill, whose earlier
  // error is then kept.
  if (::close(fd) != 0 && filled) filled = std::unexpected(errno_message());
  if (!filled) {
    ::unlink(temporary.c_str());
    return std::unexpected(filled.error());
  }
  return StagedFile(path, std::move(temporary));
}

// The exchange leaves the source with an empty `temporary_`, so its destructor does not delete the
// file now owned here.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::exchange(other.temporary_, {})) {}

StagedFile::~StagedFile() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

// `error` is what the rename left: 0 or an error number.
std::expected<void, std::string> StagedFile::placed(int error, std::optional<std::string_view> taken) {
  // On failure `temporary_` stays set, which leaves the removal to the destructor.
  if (error != 0) {
    if (error == EEXIST && taken) return std::unexpected(std::string(*taken));
    return std::unexpected("failed to persist temporary file: " + errno_message(error));
  }
  // After the rename the temporary name is no longer ours, so the destructor must not unlink it.
  temporary_.clear();
  flush_directory(target_.parent_path());
  return {};
}

std::expected<void, std::string> StagedFile::replace() {
  // A file already placed or moved from has nothing left to rename and reports "no such file".
  if (temporary_.empty()) return std::unexpected(errno_message(ENOENT));
  return placed(::rename(temporary_.c_str(), target_.c_str()) == 0 ? 0 : errno, std::nullopt);
}

std::expected<void, std::string> StagedFile::create(std::string_view taken) {
  if (temporary_.empty()) return std::unexpected(errno_message(ENOENT));
  return placed(rename_no_replace(temporary_, target_), taken);
}

std::expected<void, std::string> atomic_write(const fs::path& path, std::string_view bytes, std::optional<mode_t> mode) {
  auto staged = StagedFile::write(path, bytes, mode);
  if (!staged) return std::unexpected(staged.error());
  return staged->replace();
}

std::expected<void, std::string> atomic_create(const fs::path& path, std::string_view bytes, std::string_view taken) {
  auto staged = StagedFile::write(path, bytes);
  if (!staged) return std::unexpected(staged.error());
  return staged->create(taken);
}

}  // namespace quillary
