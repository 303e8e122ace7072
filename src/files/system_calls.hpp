#pragma once
// The few system calls whose failure modes differ between file systems (no RENAME_NOREPLACE, no
// hard links, a folder that cannot be flushed). Tests replace them to play such a file system.

namespace quillary {

struct SystemCalls {
  int (*rename_noreplace)(const char* from, const char* to);
  int (*link)(const char* from, const char* to);
  int (*fsync)(int fd);
};

// The calls in use: the system's own unless a test swapped them.
SystemCalls& system_calls();

}  // namespace quillary
