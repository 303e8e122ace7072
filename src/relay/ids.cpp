/*
 * Makes the relay's identifiers from OpenSSL random bytes and compares secrets by their SHA-256
 * digests. The generators all draw from random_bytes, which throws when no randomness is
 * available, so none returns a weak value instead. random_code and normal_code share one alphabet
 * and one length, and a code has to pass through normal_code unchanged to be found again.
 */
#include "relay/ids.hpp"

#include <array>
#include <cstdint>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace quillary::relay {

namespace {

constexpr std::string_view kCodeAlphabet = "abcdefghjkmnpqrstuvwxyz23456789";
constexpr std::size_t kCodeLength = 8;

std::string random_bytes(std::size_t n) {
  std::string out(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
    throw std::runtime_error("no random bytes");
  return out;
}

// Collects bits and emits a character for each six. The single byte 0xFF gives "_" for the first
// six bits, then the two left over are padded with zeros to 48, "w". Old bits shifted out of acc
// have already been written.
std::string base64url(std::string_view bytes) {
  static constexpr char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += table[(acc >> bits) & 63];
    }
  }
  if (bits) out += table[(acc << (6 - bits)) & 63];
  return out;
}

}  // namespace

std::string random_token(std::size_t bytes) { return base64url(random_bytes(bytes)); }

std::string random_hex(std::size_t bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : random_bytes(bytes)) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string random_uuid() {
  std::string hex = random_hex(16);
  // Digit 12 holds the UUID version and digit 16 the variant. The variant keeps two random bits:
  // 'e' is 14, 14 & 3 is 2, which gives 'a'.
  hex[12] = '4';
  hex[16] = "89ab"[std::string_view("0123456789abcdef").find(hex[16]) & 3];
  return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' + hex.substr(16, 4) + '-' + hex.substr(20);
}

std::string random_code() {
  std::string code;
  // Rejection sampling keeps every letter equally likely.
  while (code.size() < kCodeLength) {
    for (unsigned char c : random_bytes(16)) {
      // The alphabet has 31 characters and 248 is 8 times 31. Bytes from 248 up would make the
      // first eight characters more likely, so they are skipped.
      if (c >= 248 || code.size() == kCodeLength) continue;
      code += kCodeAlphabet[c % kCodeAlphabet.size()];
    }
  }
  return code;
}

// "ABCD-EFGH" becomes "abcdefgh". A character outside the alphabet, such as '0', or a wrong length
// gives the empty string.
std::string normal_code(std::string_view typed) {
  std::string code;
  for (char c : typed) {
    if (c == '-') continue;
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (kCodeAlphabet.find(lower) == std::string_view::npos) return {};
    code += lower;
  }
  return code.size() == kCodeLength ? code : std::string{};
}

std::string secret_digest(std::string_view secret) {
  static constexpr char digits[] = "0123456789abcdef";
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), digest.data());
  std::string out;
  for (unsigned char c : digest) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

bool same_secret(std::string_view given, std::string_view secret) {
  // Digests have one length, so neither the comparison nor its time tells the secret's length.
  std::array<unsigned char, SHA256_DIGEST_LENGTH> a{}, b{};
  SHA256(reinterpret_cast<const unsigned char*>(given.data()), given.size(), a.data());
  SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), b.data());
  // Unlike memcmp, this does not stop at the first difference.
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace quillary::relay
