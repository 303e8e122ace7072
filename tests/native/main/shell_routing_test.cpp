/*
 * Checks how events from the desktop shell are turned into window actions and messages for the
 * editor. Menu ids, destroyed windows and dropped files enter through App, and a fake host records
 * the windows opened, raised or closed and the events sent. Which window is focused decides some
 * routes, so tests set host.focused before calling on_menu. Drop tests use real files on disk,
 * because paths are resolved and filtered there. A separate table covers how the program arguments
 * select proxy mode.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "main/app.hpp"
#include "main/proxy_mode.hpp"
#include "support/fake_host.hpp"

namespace quillary {
namespace {

namespace fs = std::filesystem;
using testing::FakeHost;

TEST(ProxyMode, OnlyTheExactArgumentAfterTheProgramName) {
  struct Case {
    std::vector<const char*> argv;
    bool proxy;
  };
  const Case cases[] = {
      {{"app", "--mcp"}, true},
      {{"app", "a.quillary", "--mcp"}, true},
      {{"app", "--automation", "--mcp", "x"}, true},
      {{"--mcp"}, false},  // the program name itself never counts
      {{"app"}, false},
      {{"app", "--MCP"}, false},
      {{"app", "-mcp"}, false},
      {{"app", "--mcp=1"}, false},
      {{"app", "x--mcp"}, false},
      {{"app", "--mcp "}, false},
  };
  // The argument counts at any position after the first, but only as a whole string with exact
  // letter case; a prefix, suffix or trailing space rules it out.
  for (const auto& c : cases) {
    std::string shown;
    for (auto* a : c.argv) shown += std::string(a) + " ";
    EXPECT_EQ(wants_proxy_mode(c.argv), c.proxy) << shown;
  }
}

TEST(MenuRouting, CustomItemsReachTheEditor) {
  FakeHost host;
  App app(host);
  // No settings window is open or focused here, so close-tab is forwarded like the others.
  for (auto id : {"quit", "new", "new-tab", "open", "save", "save-as", "close-tab", "launcher"}) app.on_menu(id);
  auto sent = host.sent();
  ASSERT_EQ(sent.size(), 8u);
  EXPECT_EQ(sent[0].window, "main");
  EXPECT_EQ(sent[0].event, "file-menu");
  EXPECT_EQ(sent[0].payload, "quit");
  EXPECT_EQ(sent[7].payload, "launcher");
}

TEST(MenuRouting, ZenKeyReachesOnlyAFocusedEditor) {
  FakeHost host;
  App app(host);
  host.windows["main"].page = "index.html";
  app.on_menu("settings");
  host.focused = "settings";
  // With settings focused the key is dropped, not redirected to the editor.
  app.on_menu("zen");
  EXPECT_TRUE(host.sent().empty());
  host.focused = "main";
  app.on_menu("zen");
  ASSERT_EQ(host.sent().size(), 1u);
  EXPECT_EQ(host.sent()[0].payload, "zen");
}

TEST(MenuRouting, SettingsOpensOnceThenRaises) {
  FakeHost host;
  App app(host);
  app.on_menu("settings");
  app.on_menu("settings");
  ASSERT_TRUE(host.windows.contains("settings"));
  EXPECT_EQ(host.windows["settings"].page, "settings.html");
  // The first call opened the window and the second raised it, hence one raise and not two.
  EXPECT_EQ(host.raised["settings"], 1);
  EXPECT_TRUE(host.sent().empty());

  host.fail_window_open = true;
  // Forgetting the open window forces a new open, which now fails; otherwise the call would just
  // raise the existing one.
  host.windows.clear();
  app.on_menu("settings");  // a failure is ignored
  EXPECT_TRUE(host.sent().empty());
}

TEST(MenuRouting, CloseTabClosesAFocusedSettingsWindowOnly) {
  FakeHost host;
  App app(host);
  app.on_menu("settings");

  host.focused = "main";  // settings open but the editor focused
  app.on_menu("close-tab");
  EXPECT_TRUE(host.window_exists("settings"));
  ASSERT_EQ(host.sent().size(), 1u);
  EXPECT_EQ(host.sent()[0].payload, "close-tab");

  host.focused = "settings";
  app.on_menu("close-tab");
  EXPECT_FALSE(host.window_exists("settings"));
  EXPECT_EQ(host.sent().size(), 1u) << "nothing may reach the editor";
}

TEST(WindowEvents, AudienceWindowClosingTellsTheEditor) {
  FakeHost host;
  App app(host);
  // Destroying the settings window sends nothing, so the single event below belongs to the
  // audience window.
  app.on_window_destroyed("settings");
  app.on_window_destroyed("audience");
  auto sent = host.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].event, "audience-closed");
  EXPECT_TRUE(sent[0].payload.is_null());
}

class Drops : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir = fs::temp_directory_path() / ("quillary-drop-" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "a.quillary") << "{}";
    fs::create_symlink(dir / "a.quillary", dir / "link.quillary");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(Drops, KeepCanonicalRegularFilesAndGrantThem) {
  FakeHost host;
  App app(host);
  // The temporary directory may itself lie behind a symbolic link, so the expected path is
  // resolved as well.
  const std::string file = fs::canonical(dir / "a.quillary").string();
  // The path through ".." and the link both resolve to a.quillary, which is therefore listed
  // twice: duplicates are kept. The folder and the missing file are left out. The position is
  // divided by the scale, so 400 and 300 at 2.0 become 200 and 150.
  app.on_files_dropped({(dir / "folder" / ".." / "a.quillary").string(), (dir / "folder").string(),
                        (dir / "gone.png").string(), (dir / "link.quillary").string()},
                       400, 300, 2.0);
  auto sent = host.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].event, "files-dropped");
  EXPECT_EQ(sent[0].payload, json::array({json::array({file, file}), 200.0, 150.0}));
  EXPECT_TRUE(app.files.granted(file));
  EXPECT_FALSE(app.files.granted((dir / "folder").string()));
}

TEST_F(Drops, NothingLeftStillReportsThePosition) {
  FakeHost host;
  App app(host);
  // The folder is filtered out, but the event is still sent with an empty list; with no scale
  // given the position passes through unchanged.
  app.on_files_dropped({(dir / "folder").string()}, 10, 20, std::nullopt);
  app.on_files_dropped({}, 5, 6, 0.0);  // an unusable scale counts as 1
  auto sent = host.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].payload, json::array({json::array(), 10.0, 20.0}));
  EXPECT_EQ(sent[1].payload, json::array({json::array(), 5.0, 6.0}));
}

}  // namespace
}  // namespace quillary
