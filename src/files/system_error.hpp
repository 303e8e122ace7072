#pragma once
#include <cerrno>
#include <string>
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

}  // namespace quillary
