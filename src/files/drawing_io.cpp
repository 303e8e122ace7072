#include "files/drawing_io.hpp"

#include <array>
#include <fcntl.h>
#include <glib.h>
#include <openssl/sha.h>
#include <unistd.h>

#include "files/atomic_write.hpp"
#include "files/system_error.hpp"

namespace quillary {

namespace fs = std::filesystem;

nlohmann::json to_json(const Document& document) {
  return {{"path", document.path}, {"text", document.text}, {"stamp", document.stamp}};
}

bool supported(const fs::path& path) {
  const std::string ext = path.extension().string();
  if (ext.size() < 2 || !g_utf8_validate(ext.data(), static_cast<gssize>(ext.size()), nullptr)) return false;
  const std::string name = ext.substr(1);
  for (std::string_view known : {"quillary", "sketchloom", "json"})
    if (g_ascii_strcasecmp(name.c_str(), std::string(known).c_str()) == 0) return true;
  return false;
}

std::string digest(std::string_view bytes) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> hash{};
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), hash.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(hash.size() * 2);
  for (unsigned char byte : hash) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

std::expected<std::string, std::string> read_bytes(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno_message());
  std::string bytes;
  std::array<char, 1 << 16> chunk{};
  for (;;) {
    ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return std::unexpected(errno_message(error));
    }
    if (got == 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

std::expected<Document, std::string> read_drawing(const fs::path& path) {
  constexpr std::string_view kRefused = "请选择 25 MB 以内的 Quillary 画稿";
  if (!supported(path)) return std::unexpected(std::string(kRefused));
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return std::unexpected(ec.message());
  if (size > kMaxDrawingBytes) return std::unexpected(std::string(kRefused));
  auto bytes = read_bytes(path);
  if (!bytes) return std::unexpected(bytes.error());
  if (!g_utf8_validate(bytes->data(), static_cast<gssize>(bytes->size()), nullptr))
    return std::unexpected("stream did not contain valid UTF-8");
  std::string stamp = digest(*bytes);
  return Document{path.string(), std::move(*bytes), std::move(stamp)};
}

std::expected<std::string, std::string> checked_write(const fs::path& path, std::string_view stamp,
                                                      std::string_view text) {
  auto current = read_bytes(path);
  if (!current) return std::unexpected(current.error());
  if (digest(*current) != stamp) return std::unexpected("磁盘版本已更改，请另存副本");
  if (auto written = atomic_write(path, text); !written) return std::unexpected(written.error());
  return digest(text);
}

}  // namespace quillary
