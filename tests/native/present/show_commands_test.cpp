// The show commands through the command channel, with a fake host in place of the windows.
#include <gtest/gtest.h>

#include "support/invoke.hpp"

namespace quillary {
namespace {

using nlohmann::json;
using testing::FakeHost;

// All helpers go through call(), which runs the command as the main window unless another is
// named. value() is for commands that should succeed, error() for those that should fail.
struct ShowCommands : ::testing::Test {
  FakeHost host;
  App app{host};
  Reply call(const std::string& name, json args = json::object(), const std::string& window = "main") {
    return testing::invoke_and_wait(app, host, window, name, std::move(args));
  }
  std::string error(const std::string& name, json args = json::object(), const std::string& window = "main") {
    auto reply = call(name, std::move(args), window);
    // An unexpected success comes back as "<succeeded>", so it cannot match an expected message
    // and shows up plainly in the test output.
    return reply ? "<succeeded>" : reply.error();
  }
  json value(const std::string& name, json args = json::object(), const std::string& window = "main") {
    auto reply = call(name, std::move(args), window);
    EXPECT_TRUE(reply) << name << ": " << (reply ? "" : reply.error());
    return reply ? json::parse(*reply) : json();
  }
  std::vector<testing::SentEvent> events(const std::string& name) {
    std::vector<testing::SentEvent> found;
    for (auto& e : host.sent())
      if (e.event == name) found.push_back(e);
    return found;
  }
};

TEST_F(ShowCommands, DisplaysNameUnnamedMonitors) {
  // The empty name is replaced by a general label, and the negative y, a monitor placed higher
  // than the first, passes through unchanged.
  host.display_list = {{"DELL U2720Q", 0, 0}, {"", 3840, -200}};
  EXPECT_EQ(value("displays"), json::parse(R"([{"name":"DELL U2720Q","x":0,"y":0},{"name":"显示器","x":3840,"y":-200}])"));
  EXPECT_EQ(error("displays", {}, "audience"), "此窗口只支持观看");
}

TEST_F(ShowCommands, ScreenShowGoesFullScreenOnlyOnAListedDisplay) {
  host.display_list = {{"A", 0, 0}, {"B", 1920, 0}};
  // Screens are counted from 0, so with two displays 3 is past the end. The show still starts, but
  // in an ordinary 960 by 600 window.
  json started = value("start_show", {{"network", false}, {"screen", 3}});
  EXPECT_TRUE(started["invitation"].is_null());
  EXPECT_EQ(started["id"].get<std::string>().size(), 36u);
  // A reference into the host's own table, not to be read after stop_show below, which removes
  // this window.
  const WindowOptions& window = host.windows.at("audience");
  EXPECT_EQ(window.page, "audience.html");
  EXPECT_EQ(window.title, "Quillary · 观众窗口");
  EXPECT_EQ(std::pair(window.width, window.height), std::pair(960, 600));
  EXPECT_FALSE(window.fullscreen_monitor);

  // The first show has to end before the next start, which would otherwise be refused. Screen 1
  // then means the second display, "B".
  value("stop_show");
  EXPECT_FALSE(host.window_exists("audience"));
  value("start_show", {{"network", false}, {"screen", 1}});
  EXPECT_EQ(host.windows.at("audience").fullscreen_monitor, 1);
}

TEST_F(ShowCommands, ASecondStartFailsAndLeavesTheFirstSession) {
  json first = value("start_show", {{"network", false}, {"screen", nullptr}});
  EXPECT_EQ(error("start_show", {{"network", false}, {"screen", nullptr}}), "请先结束当前演示");
  // The audience window's request is passed on to the editor with the id of the running show.
  // Getting the first id back proves that the refused start did not replace the session.
  value("audience_ready", json::object(), "audience");
  auto ready = events("audience-ready");
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0].window, "main");
  EXPECT_EQ(ready[0].payload, first["id"]);
}

TEST_F(ShowCommands, AFailedWindowLeavesNoSession) {
  // The window fails after the command has been accepted, so start_show must not leave a session
  // behind; null stats mean that there is none.
  host.fail_window_open = true;
  EXPECT_EQ(error("start_show", {{"network", false}, {"screen", nullptr}}), "window failed");
  EXPECT_EQ(value("show_stats"), json(nullptr));
}

TEST_F(ShowCommands, StopWithoutSessionSucceedsAndClosesAStrayAudienceWindow) {
  // Put straight into the host, so the window exists without any show having been started.
  host.windows.emplace("audience", WindowOptions{.label = "audience"});
  EXPECT_EQ(value("stop_show"), json(nullptr));
  EXPECT_FALSE(host.window_exists("audience"));
}

TEST_F(ShowCommands, WindowRulesAndMissingSession) {
  // The rules run both ways: the main window may not ask for a sync, and the audience window may
  // not start a show.
  EXPECT_EQ(error("audience_ready"), "仅观众窗口可请求同步");
  EXPECT_EQ(error("start_show", {{"network", false}}, "audience"), "此窗口只支持观看");
  EXPECT_EQ(error("post_host_comment", {{"text", "hi"}}), "当前未在演示中");
  // Without a show, these two succeed with null where posting a comment is an error, and no event
  // is sent to the editor.
  EXPECT_EQ(value("show_stats", json::object(), "audience"), json(nullptr));
  EXPECT_EQ(value("audience_ready", json::object(), "audience"), json(nullptr));
  EXPECT_TRUE(events("audience-ready").empty());
}

TEST_F(ShowCommands, HostCommentsReachTheEditor) {
  value("start_show", {{"network", false}, {"screen", nullptr}});
  // Blank text is not an error, but it is neither sent nor numbered: the second real comment below
  // still gets id 2. Leaving danmaku out means true.
  EXPECT_EQ(value("post_host_comment", {{"text", "   "}}), json(nullptr));
  EXPECT_TRUE(events("viewer-comment").empty());
  value("post_host_comment", {{"text", " 欢迎 "}});
  value("post_host_comment", {{"text", "two"}, {"danmaku", false}});
  auto comments = events("viewer-comment");
  ASSERT_EQ(comments.size(), 2u);
  EXPECT_EQ(comments[0].window, "main");
  EXPECT_EQ(comments[0].payload["text"], "欢迎");
  EXPECT_EQ(comments[0].payload["author"], "主持人");
  EXPECT_EQ(comments[0].payload["fromHost"], true);
  EXPECT_EQ(comments[0].payload["danmaku"], true);
  EXPECT_EQ(comments[1].payload["id"], 2);
  EXPECT_EQ(comments[1].payload["danmaku"], false);
}

TEST_F(ShowCommands, LocalUpdatesGoToTheAudienceWindowAndStaleOnesAreDropped) {
  json started = value("start_show", {{"network", false}, {"screen", nullptr}});
  const json packet = {{"revision", 1}, {"reset", true}};
  // An update with another show's id succeeds with null and sends nothing, so a late packet from
  // an ended show does no harm to the editor.
  EXPECT_EQ(value("publish_audience_update", {{"id", "other"}, {"update", packet}}), json(nullptr));
  EXPECT_TRUE(events("audience-update").empty());
  value("publish_audience_update", {{"id", started["id"]}, {"update", packet}});
  auto updates = events("audience-update");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].window, "audience");
  // The packet reaches the window as it was published, with nothing added or folded in.
  EXPECT_EQ(updates[0].payload, packet);
}

}  // namespace
}  // namespace quillary
