// Where the executable looks for the window module: beside itself in a build tree, under its
// prefix when installed, and nowhere relative when it cannot tell where it is.
#include <gtest/gtest.h>

#include "main/studio_module.hpp"
#include "support/temp_home.hpp"

namespace quillary::testing {
namespace {

namespace fs = std::filesystem;

TEST(StudioModulePath, FollowsTheProgramsOwnAbsoluteLocationOnly) {
  TempHome home;
  const fs::path build = home.root / "build", bin = home.root / "usr" / "bin";
  write_file(build / "sketchloom-desktop", "");
  write_file(build / kStudioModule, "");
  write_file(bin / "sketchloom-desktop", "");
  fs::create_symlink(build / "sketchloom-desktop", home.root / "build-link");
  fs::create_symlink(bin / "sketchloom-desktop", home.root / "installed-link");
  fs::create_symlink("bin/sketchloom-desktop", home.root / "relative-link");

  EXPECT_EQ(studio_module_path(home.root / "build-link").value(), build / kStudioModule);
  EXPECT_EQ(studio_module_path(home.root / "installed-link").value(),
            home.root / "usr" / QUILLARY_MODULE_DIR / kStudioModule);

  const auto unreadable = studio_module_path(home.root / "missing-link");
  ASSERT_FALSE(unreadable) << "not " << unreadable->string();
  EXPECT_TRUE(unreadable.error().starts_with("cannot locate the program")) << unreadable.error();
  const auto relative = studio_module_path(home.root / "relative-link");
  ASSERT_FALSE(relative) << "not " << relative->string();
}

}  // namespace
}  // namespace quillary::testing
