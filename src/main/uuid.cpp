#include "main/uuid.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <openssl/rand.h>
#include <sys/random.h>

namespace quillary {

namespace {

// Fills `bytes` from the operating system's CSPRNG (these UUIDs are also access tokens).
void random_bytes(std::array<unsigned char, 16>& bytes) {
  if (RAND_bytes(bytes.data(), bytes.size()) == 1) return;
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // No safe randomness at all: handing out a guessable token would be worse than stopping.
      std::fputs("Quillary: no random source\n", stderr);
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
}

}  // namespace

std::string new_uuid() {
  std::array<unsigned char, 16> bytes{};
  random_bytes(bytes);
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

}  // namespace quillary
