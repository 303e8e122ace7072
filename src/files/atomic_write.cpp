#include "files/atomic_write.hpp"

#include <array>
#include <cstdint>
#include <ctime>
#include <cerrno>
#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/no_replace.hpp"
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
    for (auto& byte : random) byte = static_cast<unsigned char>(seed >>= 5);
  }
  std::string name = ".tmp";
  for (unsigned char byte : random) name += kAlphabet[byte % kAlphabet.size()];
  return name;
}

// Creates the temporary file; a name already taken (say, left by a killed process) is skipped.
std::expected<std::pair<int, fs::path>, std::string> create_temporary(const fs::path& dir) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    fs::path candidate = dir / temporary_name();
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return std::pair{fd, candidate};
    if (errno != EEXIST) return std::unexpected(errno_message());
  }
  return std::unexpected(errno_message(EEXIST));
}

std::expected<void, std::string> fill(int fd, const fs::path& target, std::string_view bytes,
                                      std::optional<mode_t> mode) {
  struct stat existing {};
  if (mode) {
    if (::fchmod(fd, *mode) != 0) return std::unexpected(errno_message());
  } else if (::stat(target.c_str(), &existing) == 0) {
    if (::fchmod(fd, existing.st_mode & 07777) != 0) return std::unexpected(errno_message());
  } else if (errno != ENOENT) {
    return std::unexpected(errno_message());
  }
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno_message());
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(fd) != 0) return std::unexpected(errno_message());
  return {};
}

// Makes the rename itself durable. File systems that cannot flush a directory are not an error.
std::expected<void, std::string> flush_directory(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  const bool failed = ::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS;
  const int error = errno;
  ::close(fd);
  if (failed) return std::unexpected(errno_message(error));
  return {};
}

// Writes a flushed temporary file beside `path` and puts it in place with `persist` (0 or an error number).
template <typename Persist>
std::expected<void, std::string> write_then(const fs::path& path, std::string_view bytes, std::optional<mode_t> mode,
                                            Persist persist) {
  const fs::path dir = path.parent_path();
  if (dir.empty() || !path.has_filename()) return std::unexpected("文件位置无效");
  auto created = create_temporary(dir);
  if (!created) return std::unexpected(created.error());
  auto [fd, temporary] = *created;
  auto filled = fill(fd, path, bytes, mode);
  if (::close(fd) != 0 && filled) filled = std::unexpected(errno_message());
  if (!filled) {
    ::unlink(temporary.c_str());
    return filled;
  }
  if (auto failed = persist(temporary)) {
    ::unlink(temporary.c_str());
    return std::unexpected(std::move(*failed));
  }
  return flush_directory(dir);
}

}  // namespace

std::expected<void, std::string> atomic_write(const fs::path& path, std::string_view bytes, std::optional<mode_t> mode) {
  return write_then(path, bytes, mode, [&](const fs::path& temporary) -> std::optional<std::string> {
    if (::rename(temporary.c_str(), path.c_str()) == 0) return std::nullopt;
    return "failed to persist temporary file: " + errno_message();
  });
}

std::expected<void, std::string> atomic_create(const fs::path& path, std::string_view bytes, std::string_view taken) {
  return write_then(path, bytes, std::nullopt, [&](const fs::path& temporary) -> std::optional<std::string> {
    const int error = rename_no_replace(temporary, path);
    if (error == 0) return std::nullopt;
    if (error == EEXIST) return std::string(taken);
    return "failed to persist temporary file: " + errno_message(error);
  });
}

}  // namespace quillary
