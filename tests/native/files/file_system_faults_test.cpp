// The safe write on file systems that lack what a local disk offers: a folder that cannot be
// flushed, no RENAME_NOREPLACE, no hard links. Each plays the file system by swapping the calls.
#include <sys/stat.h>

#include <cerrno>

#include "files/atomic_write.hpp"
#include "files/no_replace.hpp"
#include "files/sha256.hpp"
#include "files/store_fixture.hpp"
#include "files/system_calls.hpp"

namespace quillary::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Puts the system's calls back whatever the test did.
class SwappedCalls {
 public:
  SwappedCalls() : saved_(system_calls()) {}
  ~SwappedCalls() { system_calls() = saved_; }

 private:
  SystemCalls saved_;
};

bool leftovers(const fs::path& dir) {
  for (const auto& item : fs::directory_iterator(dir))
    if (item.path().filename().string().starts_with(".tmp")) return true;
  return false;
}

TEST_F(StoreTest, AFolderThatCannotBeFlushedAfterThePlacedFileIsNotAFailedSave) {
  SwappedCalls swapped;
  system_calls().fsync = [](int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
      errno = EIO;
      return -1;
    }
    return ::fsync(fd);
  };
  const fs::path file = work / "plan.quillary";
  write_file(file, "v0");
  link(work);
  const auto opened = ok("open_file", {{"path", file.string()}});
  const auto first = ok("save_file", {{"path", file.string()}, {"stamp", opened["stamp"]}, {"text", "v1"}, {"name", "plan"}});
  EXPECT_EQ(read_file(file), "v1");
  EXPECT_EQ(first["stamp"], Sha256().update("v1").hex());
  // The next save from the stamp it was given is no conflict.
  ok("save_file", {{"path", file.string()}, {"stamp", first["stamp"]}, {"text", "v2"}, {"name", "plan"}});
  EXPECT_EQ(read_file(file), "v2");
  EXPECT_FALSE(leftovers(work));
}

TEST(NoReplaceFallbacks, WithoutRenameFlagsOrHardLinksANewFileIsStillCreatedAndNothingIsLeft) {
  TempHome home;
  SwappedCalls swapped;
  system_calls().rename_noreplace = [](const char*, const char*) {
    errno = EINVAL;
    return -1;
  };
  struct Case {
    const char* what;
    int link_error;
  };
  for (const Case c : {Case{"hard links refused", EPERM}, Case{"hard links unsupported", EOPNOTSUPP}, Case{"links work", 0}}) {
    SCOPED_TRACE(c.what);
    static int link_error;
    link_error = c.link_error;
    system_calls().link = [](const char* from, const char* to) {
      if (link_error == 0) return ::link(from, to);
      errno = link_error;
      return -1;
    };
    const fs::path dir = home.root / std::to_string(c.link_error);
    fs::create_directories(dir);
    ASSERT_TRUE(atomic_create(dir / "new.quillary", "fresh", "taken")) << "created where create and rename work";
    EXPECT_EQ(read_file(dir / "new.quillary"), "fresh");
    const auto again = atomic_create(dir / "new.quillary", "second", "taken");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "taken");
    EXPECT_EQ(read_file(dir / "new.quillary"), "fresh");
    EXPECT_FALSE(leftovers(dir));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  }
}

}  // namespace
}  // namespace quillary::testing
