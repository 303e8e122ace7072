#pragma once
// SHA-256 through OpenSSL's EVP interface, fed in pieces; the stamp of a drawing is its hex form.
#include <filesystem>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace quillary {

class Sha256 {
 public:
  Sha256();
  Sha256& update(std::string_view bytes);
  // 64 lower-case hexadecimal digits; the hash is finished after it.
  std::string hex();

 private:
  struct Free {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, Free> context_;
};

// The hex SHA-256 of a file's bytes, read in pieces so that no copy of the file is held; the
// system's message on failure.
std::expected<std::string, std::string> sha256_of_file(const std::filesystem::path& path);

}  // namespace quillary
