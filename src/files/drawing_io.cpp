#include "files/drawing_io.hpp"

#include <algorithm>
#include <array>
#include <sys/stat.h>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <glib.h>
#include <unistd.h>

#include "files/atomic_write.hpp"
#include "files/sha256.hpp"
#include "files/system_error.hpp"
#include "text/utf8.hpp"

namespace quillary {

namespace fs = std::filesystem;

bool supported(const fs::path& path) {
  const std::string ext = path.extension().string();
  if (ext.size() < 2 || !g_utf8_validate(ext.data(), static_cast<gssize>(ext.size()), nullptr)) return false;
  const std::string name = ext.substr(1);
  for (std::string_view known : {"quillary", "sketchloom", "json"})
    if (g_ascii_strcasecmp(name.c_str(), std::string(known).c_str()) == 0) return true;
  return false;
}

std::string digest(std::string_view bytes) { return Sha256().update(bytes).hex(); }

std::expected<std::string, std::string> read_bytes(const fs::path& path,
                                                   const std::function<void(std::string_view)>& piece) {
  // Small enough to stay in the core's cache between the copy out of the page cache and `piece`.
  constexpr std::size_t kPiece = 256 * 1024;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno_message());
  struct stat info {};
  std::string bytes;
  // Sized once from the file's length; a file that grows meanwhile is read to its end all the same.
  if (::fstat(fd, &info) == 0 && info.st_size > 0) bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  std::array<char, 4096> probe{};
  for (;;) {
    // Once the expected length is in, a small probe finds the end without growing the buffer.
    const bool full = got == bytes.size();
    char* into = full ? probe.data() : bytes.data() + got;
    auto n = read_some(fd, into, full ? probe.size() : std::min(kPiece, bytes.size() - got));
    if (!n) {
      ::close(fd);
      return std::unexpected(n.error());
    }
    if (*n == 0) break;
    if (piece) piece({into, *n});
    if (full) bytes.append(probe.data(), *n);
    got += *n;
  }
  ::close(fd);
  bytes.resize(got);
  return bytes;
}

std::expected<Document, std::string> read_drawing(const fs::path& path) {
  constexpr std::string_view kRefused = "请选择 25 MB 以内的 Quillary 画稿";
  if (!supported(path)) return std::unexpected(std::string(kRefused));
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return std::unexpected(ec.message());
  if (size > kMaxDrawingBytes) return std::unexpected(std::string(kRefused));
  // A drawing is JSON text, which holds no NUL bytes either. Each piece is checked and hashed as
  // it arrives, so the file passes through memory once rather than three times.
  Utf8Pieces text(Utf8Pieces::Nul::Refused);
  Sha256 hash;
  auto bytes = read_bytes(path, [&](std::string_view piece) {
    hash.update(piece);
    text.feed(piece);
  });
  if (!bytes) return std::unexpected(bytes.error());
  if (!text.finish()) return std::unexpected("stream did not contain valid UTF-8");
  return Document{path.string(), std::move(*bytes), hash.hex()};
}

std::expected<std::string, std::string> checked_write(const fs::path& path, std::string_view stamp,
                                                      std::string_view text, std::mutex* write_lock) {
  // The hash of the new text and the write of the temporary file (the long part) need no lock; the
  // check of the file on disk and the rename happen together under `write_lock`, so no other writer
  // comes between them. A failed check drops the temporary file, leaving the target as it was.
  constexpr auto kBeside = std::launch::async | std::launch::deferred;
  auto new_stamp = std::async(kBeside, [text] { return digest(text); });
  auto staged = StagedFile::write(path, text);
  std::unique_lock<std::mutex> lock;
  if (write_lock) lock = std::unique_lock(*write_lock);
  auto current = sha256_of_file(path);
  if (!current) return std::unexpected(current.error());
  if (*current != stamp) return std::unexpected("磁盘版本已更改，请另存副本");
  if (!staged) return std::unexpected(staged.error());
  if (auto placed = staged->replace(); !placed) return std::unexpected(placed.error());
  return new_stamp.get();
}

}  // namespace quillary
