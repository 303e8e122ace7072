#include "files/no_replace.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "files/system_calls.hpp"

namespace quillary {

namespace {

bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP; }

// For file systems with neither RENAME_NOREPLACE nor hard links (sshfs, SMB through FUSE): the name
// is claimed by creating it exclusively, then the file is renamed over the empty placeholder.
int claim_then_rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  ::close(fd);
  if (::rename(from.c_str(), to.c_str()) != 0) {
    const int error = errno;
    ::unlink(to.c_str());
    return error;
  }
  return 0;
}

}  // namespace

int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  const SystemCalls& calls = system_calls();
  if (calls.rename_noreplace(from.c_str(), to.c_str()) == 0) return 0;
  if (!unsupported(errno)) return errno;
  // link() never replaces either; the name `from` then goes, leaving the file under `to` only.
  if (calls.link(from.c_str(), to.c_str()) != 0) {
    if (errno == EPERM || unsupported(errno)) return claim_then_rename(from, to);
    return errno;
  }
  if (::unlink(from.c_str()) != 0 && errno != ENOENT) {
    // Both names lead to the file now; it counts as placed only with one.
    const int error = errno;
    ::unlink(to.c_str());
    return error;
  }
  return 0;
}

}  // namespace quillary
