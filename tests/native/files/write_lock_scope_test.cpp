// The store's write lock is held only for the short steps that need it: a save's text is written
// and flushed, and an export written, while other commands can still take the lock.
#include <sys/stat.h>

#include "files/store_fixture.hpp"
#include "files/system_calls.hpp"

namespace quillary::testing {
namespace {

namespace fs = std::filesystem;

// Set while a test runs: whether the write lock was free each time a file's bytes were flushed.
Files* watched = nullptr;
std::vector<bool> free_while_flushing;

int watching_fsync(int fd) {
  struct stat info {};
  if (watched && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const bool free = watched->write_lock.try_lock();
    if (free) watched->write_lock.unlock();
    free_while_flushing.push_back(free);
  }
  return ::fsync(fd);
}

class WriteLockScope : public StoreTest {
 protected:
  SystemCalls saved = system_calls();
  void SetUp() override {
    watched = &app.files;
    free_while_flushing.clear();
    system_calls().fsync = watching_fsync;
  }
  void TearDown() override {
    system_calls() = saved;
    watched = nullptr;
  }
};

TEST_F(WriteLockScope, ASaveWritesItsTextWithoutHoldingTheLock) {
  const fs::path file = work / "plan.quillary";
  write_file(file, "v0");
  link(work);
  const auto opened = ok("open_file", {{"path", file.string()}});
  free_while_flushing.clear();  // linking the folder rightly wrote its list under the lock
  ok("save_file", {{"path", file.string()}, {"stamp", opened["stamp"]}, {"text", std::string(1 << 20, 'x')}, {"name", "plan"}});
  ASSERT_FALSE(free_while_flushing.empty());
  for (bool free : free_while_flushing) EXPECT_TRUE(free);
}

TEST_F(WriteLockScope, AnExportNeverTakesTheLock) {
  host.choices.push_back((work / "picture.svg").string());
  ok("save_export", {{"kind", "svg"}, {"name", "picture"}, {"data", "<svg/>"}});
  ASSERT_FALSE(free_while_flushing.empty());
  for (bool free : free_while_flushing) EXPECT_TRUE(free);
}

}  // namespace
}  // namespace quillary::testing
