/*
 * Hashes bytes through an OpenSSL digest context owned by each Sha256 object. Callers feed it with
 * update and finish with hex, and sha256_of_file does the same over a file read piece by piece.
 */
#include "files/sha256.hpp"

#include <array>
#include <fcntl.h>
#include <new>
#include <openssl/evp.h>
#include <unistd.h>
#include <vector>

#include "files/system_error.hpp"

namespace quillary {

void Sha256::Free::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  // Both failures throw, so a constructed object is ready for update.
  if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
}

Sha256& Sha256::update(std::string_view bytes) {
  EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size());
  return *this;
}

std::string Sha256::hex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> hash{};
  unsigned int size = 0;
  EVP_DigestFinal_ex(context_.get(), hash.data(), &size);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: 0xa3 gives 10, 'a', then 3, '3'.
    text += kHex[hash[i] >> 4];
    text += kHex[hash[i] & 15];
  }
  return text;
}

std::expected<std::string, std::string> sha256_of_file(const std::filesystem::path& path) {
  // A piece this size stays in the core's cache between the copy out of the page cache and the hash.
  constexpr std::size_t kPiece = 256 * 1024;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno_message());
  std::vector<char> piece(kPiece);
  Sha256 hash;
  for (;;) {
    auto n = read_some(fd, piece.data(), piece.size());
    // read_some has already turned errno into text, so the close cannot change the message.
    if (!n) {
      ::close(fd);
      return std::unexpected(n.error());
    }
    // Short reads merely make smaller pieces; zero alone ends the loop, and an empty file still
    // yields a digest.
    if (*n == 0) break;
    hash.update({piece.data(), *n});
  }
  ::close(fd);
  return hash.hex();
}

}  // namespace quillary
