#pragma once
#include <cerrno>
#include <expected>
#include <string>
#include <unistd.h>
#include <system_error>
#include <sys/stat.h>

namespace quillary {

// The system's own text for an error number (what every unexplained file failure reports).
inline std::string errno_message(int error = errno) { return std::generic_category().message(error); }

// Nothing at all exists at `path` (as opposed to a file that cannot be read).
inline bool nothing_at(const char* path) {
  struct stat info {};
  return ::lstat(path, &info) != 0 && errno == ENOENT;
}

// One read(2), retried when a signal interrupts it: the bytes read (0 at the end) or the system's message.
inline std::expected<std::size_t, std::string> read_some(int fd, char* into, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, into, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::unexpected(errno_message());
  }
}

}  // namespace quillary
