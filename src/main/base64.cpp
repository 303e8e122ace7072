/*
 * Converts between bytes and padded Base64 text through OpenSSL's block functions. Decoding first
 * runs its own check over the text, because EVP_DecodeBlock reports failure only as a negative
 * number; both directions size the output up front and then cut it to the length really produced.
 */
#include "main/base64.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <optional>

namespace quillary {

namespace {

bool in_alphabet(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// OpenSSL decodes but cannot say what is wrong: the text is checked first so the error names it.
std::optional<std::string> check(std::string_view text) {
  // At most two '=' count as padding, so a third falls into the body and is refused as a symbol:
  // "a===" gives "Invalid symbol 61, offset 1."
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  const std::size_t body = text.size() - padding;
  for (std::size_t i = 0; i < body; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!in_alphabet(c)) return fmt::format("Invalid symbol {}, offset {}.", c, i);
  }
  // Tested after the symbols, so a text with both faults reports the bad symbol.
  if (text.size() % 4 != 0) return std::string("Invalid input length.");
  return std::nullopt;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  // Four characters for every started group of three bytes: 4 bytes give 4 * (6 / 3) = 8. The NUL
  // that EVP_EncodeBlock adds lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::expected<std::string, std::string> base64_decode(std::string_view text) {
  if (auto problem = check(text)) return std::unexpected(*problem);
  std::string out(3 * (text.size() / 4), '\0');
  const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (written < 0) return std::unexpected(std::string("Invalid input length."));
  // EVP_DecodeBlock counts the padding as zero bytes.
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  // "TWE=" decodes to 3 bytes with 1 of padding, which leaves the 2 bytes "Ma".
  out.resize(static_cast<std::size_t>(written) - padding);
  return out;
}

}  // namespace quillary
