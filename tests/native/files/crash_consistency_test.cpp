// A process killed at random moments while saving never leaves a torn file, and whatever
// temporary file it leaves behind does not stop the next save.
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "files/atomic_write.hpp"
#include "support/temp_home.hpp"

namespace quillary::testing {
namespace {

namespace fs = std::filesystem;

TEST(CrashConsistency, KilledSaverLeavesOneWholeVersion) {
  TempHome home;
  const fs::path target = home.root / "drawing.quillary";
  // Large enough that a kill often lands inside a write.
  const std::string first(256 * 1024, 'a'), second(192 * 1024, 'b');
  ASSERT_TRUE(atomic_write(target, first));

  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> delay_us(0, 6000);
  for (int kill = 0; kill < 200; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (unsigned i = 0;; ++i)
        if (!atomic_write(target, i % 2 ? first : second)) ::_exit(3);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself at kill " << kill;

    const std::string now = read_file(target);
    ASSERT_TRUE(now == first || now == second) << "torn file after kill " << kill << ": " << now.size() << " bytes";
    ASSERT_TRUE(fs::is_regular_file(target));
  }
  // Leftover temporaries never stand in the way of a save.
  ASSERT_TRUE(atomic_write(target, "after"));
  EXPECT_EQ(read_file(target), "after");
}

}  // namespace
}  // namespace quillary::testing
