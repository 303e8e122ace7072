// A process killed at random moments while saving never leaves a torn file, and whatever
// temporary file it leaves behind does not stop the next save.
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "files/atomic_write.hpp"
#include "files/projects.hpp"
#include "settings/app_settings.hpp"
#include "support/invoke.hpp"
#include "support/temp_home.hpp"

namespace quillary::testing {
namespace {

namespace fs = std::filesystem;

TEST(CrashConsistency, KilledSaverLeavesOneWholeVersion) {
  TempHome home;
  // The two versions differ in letter and in length (262144 and 196608 bytes), so a prefix, a mix
  // or an empty file equals neither.
  const fs::path target = home.root / "drawing.quillary";
  // Large enough that a kill often lands inside a write.
  const std::string first(256 * 1024, 'a'), second(192 * 1024, 'b');
  // Written before the first fork, so a child killed before its first save completes still leaves
  // a whole version to compare with.
  ASSERT_TRUE(atomic_write(target, first));

  // The fixed seed repeats the same list of delays on each run; where a kill lands inside a save
  // still depends on scheduling.
  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> delay_us(0, 6000);
  for (int kill = 0; kill < 200; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not fall back into the test body, so it loops until killed. A failed save
    // ends it through _exit, which skips the exit handlers and buffered output copied from the
    // parent.
    if (child == 0) {
      for (unsigned i = 0;; ++i)
        if (!atomic_write(target, i % 2 ? first : second)) ::_exit(3);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    // Reaping the child first means it can no longer write while the parent reads the target.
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

// The application's own data files, each written through its real path by a process that is
// killed at random moments: every file is always one of its complete versions.
struct DataFile {
  // label becomes the suffix of the test name, so it may hold only letters, digits and
  // underscores; file is relative to the home's data folder.
  std::string label, file;
  bool needs_app;                                               // written through a command
  std::function<void(App*, unsigned)> write;                    // writes version i % 2, in the child
  std::function<bool(const std::string&)> whole;                // one of the versions, complete
};

DataFile settings_file() {
  using nlohmann::json;
  AppSettings light, dark;
  dark.appearance = "dark";
  dark.language = "de";
  dark.default_stroke_width = 12;
  // Both lambdas capture by value because the returned DataFile outlives these locals.
  return {"Settings", "settings.json", true, [=](App* app, unsigned i) { (void)save_settings(*app, i % 2 ? dark : light); },
          [=](const std::string& text) {
            // With exceptions off, a torn text parses to a discarded value and counts as not whole
            // instead of throwing.
            const json parsed = json::parse(text, nullptr, false);
            if (parsed.is_discarded()) return false;
            auto settings = settings_from_json(parsed);
            return settings && (*settings == light || *settings == dark);
          }};
}

DataFile projects_file() {
  const ProjectList one{{"default", "我的工作区", {}}};
  ProjectList many = one;
  // 400 names of 300 characters make this version over 120000 bytes, against one short entry in
  // the other, so the two writes differ greatly in length.
  for (int i = 0; i < 400; ++i) many.push_back({"p" + std::to_string(i), std::string(300, 'n'), {"/tmp/" + std::to_string(i)}});
  const std::string texts[] = {to_json(one).dump(), to_json(many).dump()};
  return {"Projects", "projects.json", false, [=](App*, unsigned i) { (void)save_projects(i % 2 ? many : one); },
          [=](const std::string& text) { return text == texts[0] || text == texts[1]; }};
}

DataFile recovery_draft() {
  using nlohmann::json;
  const std::string a = json({{"name", "a"}, {"text", std::string(200 * 1024, 'a')}}).dump();
  const std::string b = json({{"name", "b"}, {"text", std::string(150 * 1024, 'b')}}).dump();
  return {"RecoveryDraft", "current-draft.json", true,
          [=](App* app, unsigned i) {
            (void)invoke_and_wait(*app, static_cast<FakeHost&>(app->host), "main", "recovery", {{"text", i % 2 ? b : a}});
          },
          [=](const std::string& text) { return text == a || text == b; }};
}

class KilledWriter : public ::testing::TestWithParam<DataFile> {};

TEST_P(KilledWriter, LeavesTheDataFileWhole) {
  const DataFile& target = GetParam();
  TempHome home;
  const fs::path file = home.data_dir / target.file;
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> delay_us(0, 4000);
  for (int kill = 0; kill < 200; ++kill) {
    // The pipe tells the parent that version 0 is on disk. Without it an early kill could find no
    // file at all.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::optional<FakeHost> host;
      std::optional<App> app;
      // Built after the fork, since a forked child keeps only the calling thread and would lose
      // any thread an App in the parent had started.
      if (target.needs_app) app.emplace(host.emplace());
      App* writer = app ? &*app : nullptr;
      target.write(writer, 0);
      (void)!::write(ready[1], "r", 1);
      for (unsigned i = 1;; ++i) target.write(writer, i);
    }
    ::close(ready[1]);
    // The parent has closed its own write end by now, so a child that dies early gives end of file
    // here, not an endless wait.
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer did not start";
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
    const std::string now = read_file(file);
    ASSERT_TRUE(target.whole(now)) << target.file << " torn after kill " << kill << ": " << now.size() << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(DataFiles, KilledWriter, ::testing::Values(settings_file(), projects_file(), recovery_draft()),
                         [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace quillary::testing
