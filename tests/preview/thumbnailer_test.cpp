/*
 * Runs the thumbnailer program as a child process and checks its exit status, its standard error
 * text and the image it writes. Both tests go through one helper that spawns the program, waits
 * for it and returns an Outcome. Output goes to a temporary directory owned by each test.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "preview_test_support.hpp"

namespace {

struct Outcome {
  // Exit code, or -1 when the child did not exit normally, for example when a signal ended it.
  int status;
  std::string error;
};

// Takes the arguments by value because it prepends the program path and hands out mutable pointers
// into the strings.
Outcome thumbnailer(std::vector<std::string> args) {
  args.insert(args.begin(), QUILLARY_THUMBNAILER);
  // Filled only after the insert above, which can move the strings and leave earlier pointers
  // dangling. The spawn call needs the closing null.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  gchar* err = nullptr;
  int wait_status = 0;
  g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr, nullptr, &err,
               &wait_status, nullptr);
  Outcome run{WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, err ? err : ""};
  g_free(err);
  return run;
}

}  // namespace

TEST(Thumbnailer, RendersEachFixtureScaledToFit) {
  preview_test::TempDir dir;
  for (const char* name : {"flowchart-blueprint", "strokes-dots", "images-kraft"}) {
    auto out = dir.path() / (std::string(name) + ".png");
    auto input = std::string(QUILLARY_PREVIEW_FIXTURES) + "/" + name + ".quillary";
    Outcome run = thumbnailer({"-s", "128", input, out.string()});
    ASSERT_EQ(run.status, 0) << name << ": " << run.error;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(out.c_str(), nullptr);
    ASSERT_NE(picture, nullptr) << name;
    int width = gdk_pixbuf_get_width(picture), height = gdk_pixbuf_get_height(picture);
    g_object_unref(picture);
    // The longer side must be exactly 128, while the shorter one follows from the document's
    // shape.
    EXPECT_EQ(std::max(width, height), 128) << name;
    // Success also reports on standard error, so a non-empty error field does not by itself mean
    // failure.
    EXPECT_EQ(run.error, "Rendered Quillary document at " + std::to_string(width) + " × " + std::to_string(height) + "\n");
  }
}

TEST(Thumbnailer, FailuresExitNonZeroWithTheirDescription) {
  preview_test::TempDir dir;
  auto out = dir.path() / "out.png";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string error;
  };
  // Building the table also writes the input files. Status 2 goes with the usage message, and
  // status 1 with failures after the arguments were accepted.
  const Case cases[] = {
      {{dir.write("empty.quillary", "").string(), out.string()}, 1, "Unable to read the Quillary document.\n"},
      {{dir.write("bad.quillary", "{\"version\":7}").string(), out.string()}, 1, "Unsupported document version\n"},
      {{"-s", "0", "a", "b"}, 2, "Usage: quillary-thumbnailer [-s SIZE] [--bundle DIR] INPUT OUTPUT\n"},
      {{"only-input"}, 2, "Usage: quillary-thumbnailer [-s SIZE] [--bundle DIR] INPUT OUTPUT\n"},
      {{"--bundle", dir.path().string(), dir.write("ok.quillary", "{}").string(), out.string()}, 1,
       "Unable to start the Quillary preview renderer.\n"},
  };
  for (const auto& c : cases) {
    Outcome run = thumbnailer(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.front();
    EXPECT_EQ(run.error, c.error);
  }
  // Checked once after the loop, since the rows that name this path share it and none may leave a
  // file there.
  EXPECT_FALSE(std::filesystem::exists(out));
}
