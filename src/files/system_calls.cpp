/*
 * Keeps one table of function pointers, built on first use and returned by reference, so a swapped
 * entry reaches every later caller.
 */
#include "files/system_calls.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace quillary {

SystemCalls& system_calls() {
  static SystemCalls calls{
      [](const char* from, const char* to) { return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE); },
      [](const char* from, const char* to) { return ::link(from, to); },
      [](int fd) { return ::fsync(fd); },
  };
  return calls;
}

}  // namespace quillary
