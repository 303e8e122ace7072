// Tool calls forwarded to the editor page: "mcp-command" out, "mcp_reply" back, the wait.
#include <future>

#include "bridge_fixture.hpp"
#include "mcp/frontend_dispatch.hpp"
#include "support/invoke.hpp"

namespace quillary::testing {
namespace {

class DispatchTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    host_.windows.emplace("main", WindowOptions{});
    start();
  }

  // Starts a tool call over HTTP on another thread; its answer's tool result.
  std::future<json> call(const std::string& tool, json arguments = json::object()) {
    const std::string body = json{{"method", "tools/call"}, {"params", {{"name", tool}, {"arguments", arguments}}}}.dump();
    return std::async(std::launch::async, [this, body] { return json::parse(rpc(body).body)["result"]; });
  }

  // Runs main-thread tasks until `count` commands reached the page; answers them in order.
  std::vector<SentEvent> commands(std::size_t count) {
    std::vector<SentEvent> seen;
    const bool arrived = host_.run_until([&] {
      seen.clear();
      for (auto& e : host_.sent())
        if (e.event == "mcp-command") seen.push_back(e);
      return seen.size() >= count;
    });
    EXPECT_TRUE(arrived) << "expected " << count << " mcp-command events";
    return seen;
  }

  Reply reply(const std::string& id, json args, const std::string& window = "main") {
    args["id"] = id;
    return invoke_and_wait(app_, host_, window, "mcp_reply", args);
  }

  static std::string text_of(const json& result) { return result["content"][0]["text"]; }
};

TEST_F(DispatchTest, CommandCarriesTheCallAndTheReplyComesBackFormatted) {
  auto answer = call("canvas_get_state", {{"include_image", true}});
  const auto sent = commands(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].window, "main");
  EXPECT_EQ(sent[0].payload["tool"], "canvas_get_state");
  EXPECT_EQ(sent[0].payload["arguments"], json({{"include_image", true}}));
  const std::string id = sent[0].payload["id"];
  EXPECT_EQ(id.size(), 36u);

  ASSERT_TRUE(reply(id, {{"ok", true}, {"result", {{"name", "a"}, {"image_base64", "QUJD"}}}, {"error", nullptr}}));
  const json result = answer.get();
  EXPECT_EQ(result["isError"], false);
  EXPECT_EQ(text_of(result), "{\n  \"name\": \"a\"\n}");
  EXPECT_EQ(result["content"][1], json({{"type", "image"}, {"data", "QUJD"}, {"mimeType", "image/jpeg"}}));

  // A second reply for the same id is dropped without complaint.
  auto again = reply(id, {{"ok", true}, {"result", 1}, {"error", nullptr}});
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, "null");
}

TEST_F(DispatchTest, RepliesInReverseOrderReachTheirOwnCalls) {
  auto first = call("canvas_history", {{"action", "undo"}});
  commands(1);
  auto second = call("canvas_history", {{"action", "redo"}});
  const auto sent = commands(2);
  ASSERT_TRUE(reply(sent[1].payload["id"], {{"ok", true}, {"result", "second"}}));
  ASSERT_TRUE(reply(sent[0].payload["id"], {{"ok", true}, {"result", "first"}}));
  EXPECT_EQ(text_of(first.get()), "\"first\"");
  EXPECT_EQ(text_of(second.get()), "\"second\"");
}

struct ReplyCase {
  const char* what;
  json reply;
  bool is_error;
  std::string text;
};

TEST_F(DispatchTest, ReplyShapes) {
  const std::vector<ReplyCase> cases{
      {"null result", {{"ok", true}, {"result", nullptr}, {"error", nullptr}}, false, "{\n  \"ok\": true\n}"},
      {"no result", {{"ok", true}}, false, "{\n  \"ok\": true\n}"},
      {"failure with text", {{"ok", false}, {"result", nullptr}, {"error", "画布未就绪"}}, true, "画布未就绪"},
      {"failure without text", {{"ok", false}, {"error", nullptr}}, true, "前端执行失败"},
  };
  std::size_t sent_so_far = 0;
  for (const auto& c : cases) {
    auto answer = call("live_control", {{"action", "status"}});
    const auto sent = commands(++sent_so_far);
    ASSERT_TRUE(reply(sent.back().payload["id"], c.reply)) << c.what;
    const json result = answer.get();
    EXPECT_EQ(result["isError"], c.is_error) << c.what;
    EXPECT_EQ(text_of(result), c.text) << c.what;
  }
}

TEST_F(DispatchTest, NoReplyInTimeGivesTheTimeoutTextAndALateReplyIsDropped) {
  app_.bridge.reply_wait = std::chrono::milliseconds(300);
  auto answer = call("canvas_set_view", {{"zoom", 2}});
  const auto sent = commands(1);
  const json result = answer.get();
  EXPECT_EQ(result["isError"], true);
  EXPECT_EQ(text_of(result), "前端执行超时（15秒），请确认 SketchLoom 主窗口已加载完成");
  EXPECT_TRUE(reply(sent[0].payload["id"], {{"ok", true}, {"result", 1}}));
}

TEST_F(DispatchTest, RefusalsAndTheMissingWindow) {
  EXPECT_EQ(reply("x", {{"ok", true}}, "settings").error(), "此窗口只支持观看");

  host_.windows.erase("main");
  auto answer = call("flowchart_create", {{"nodes", json::array()}});
  while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    host_.run_until([] { return false; }, std::chrono::milliseconds(10));
  EXPECT_EQ(text_of(answer.get()), "Quillary 主编辑窗口尚未就绪");
  for (const auto& e : host_.sent()) EXPECT_NE(e.event, "mcp-command");
}

TEST_F(DispatchTest, AnEventThatCannotReachThePageFailsTheCallWithTheReason) {
  host_.emit_failure = "the page is gone";
  auto answer = call("canvas_get_state");
  while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    host_.run_until([] { return false; }, std::chrono::milliseconds(10));
  const json result = answer.get();
  EXPECT_EQ(result["isError"], true);
  EXPECT_EQ(text_of(result), "派发指令到前端失败: the page is gone") << "not the time-out after the full wait";
}

TEST_F(DispatchTest, ShutdownEndsWaitingCallsAndRefusesNewOnesWithoutWaiting) {
  auto waiting = std::async(std::launch::async, [this] { return dispatch_to_frontend(app_, "canvas_get_state", {}); });
  commands(1);
  app_.bridge.shutdown();
  const auto ended = waiting.get();
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error(), "Quillary 正在退出，指令未执行");

  const auto later = dispatch_to_frontend(app_, "canvas_history", {{"action", "undo"}});
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error(), "Quillary 正在退出，指令未执行");
  host_.run_until([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(commands(1).size(), 1u) << "nothing more reached the page";
}

TEST_F(DispatchTest, AtMostFourCallsAreInProgressAndTheFifthWaits) {
  std::vector<std::future<json>> answers;
  for (int i = 0; i < 5; ++i) answers.push_back(call("canvas_get_state"));
  auto sent = commands(4);
  host_.run_until([] { return false; }, std::chrono::milliseconds(300));
  sent = commands(4);
  EXPECT_EQ(sent.size(), 4u) << "the fifth call must wait in the listen queue";
  ASSERT_TRUE(reply(sent[0].payload["id"], {{"ok", true}}));
  sent = commands(5);
  for (std::size_t i = 1; i < sent.size(); ++i) ASSERT_TRUE(reply(sent[i].payload["id"], {{"ok", true}}));
  for (auto& a : answers) EXPECT_EQ(a.get()["isError"], false);
}

}  // namespace
}  // namespace quillary::testing
