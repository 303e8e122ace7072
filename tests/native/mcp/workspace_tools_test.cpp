// The native workspace tools against the real document store in a private data directory.
#include <fstream>
#include <future>

#include "bridge_fixture.hpp"
#include "mcp/tools.hpp"

namespace quillary::testing {
namespace {

class WorkspaceTools : public BridgeTest {
 protected:
  json run(const std::string& tool, const json& arguments) {
    auto value = execute_tool(app_, tool, arguments);
    EXPECT_TRUE(value) << tool << ": " << value.error();
    return value.value_or(json());
  }
  std::vector<json> updates() {
    std::vector<json> seen;
    for (const auto& e : host_.sent())
      if (e.event == "mcp-workspace-updated") {
        EXPECT_EQ(e.window, "main");
        seen.push_back(e.payload);
      }
    return seen;
  }
};

TEST_F(WorkspaceTools, ListCreateLinkSearchUnlink) {
  const json fresh = run("workspace_list", json::object());
  EXPECT_EQ(fresh, json({{"projects", {{{"id", "default"}, {"name", "我的工作区"}, {"roots", json::array()}}}}}));

  const json created = run("workspace_create", {{"name", " Beta "}, {"switch_to", "no"}});
  const std::string id = created["created_id"];
  EXPECT_EQ(created["projects"].back(), json({{"id", id}, {"name", "Beta"}, {"roots", json::array()}}));
  run("workspace_create", {{"name", "Gamma"}, {"switch_to", false}});
  EXPECT_EQ(updates(), (std::vector<json>{{{"selectProjectId", id}}, {{"selectProjectId", nullptr}}}));

  const auto work = config_home_ / "work";
  std::filesystem::create_directories(work / "sub");
  { std::ofstream(work / "sub" / "Plan.quillary") << "{}"; }
  { std::ofstream(work / "notes.txt") << "x"; }
  const json linked = run("workspace_link_folder", {{"path", (work / "sub" / "..").string()}});
  EXPECT_EQ(linked["project_id"], "default");
  EXPECT_EQ(linked["linked_path"], (work / "sub" / "..").string());
  EXPECT_EQ(linked["projects"][0]["roots"], json::array({std::filesystem::canonical(work).string()}));
  EXPECT_EQ(updates().back(), json::object());

  const json found = run("file_search", {{"project_id", 7}, {"query", "plan"}});
  EXPECT_EQ(found, json({{"project_id", "default"}, {"query", "plan"},
                         {"files", {std::filesystem::canonical(work / "sub" / "Plan.quillary").string()}}}));

  const json unlinked = run("workspace_unlink_folder", {{"path", work.string()}});
  EXPECT_EQ(unlinked["unlinked_path"], work.string());
  EXPECT_EQ(unlinked["projects"][0]["roots"], json::array());

  auto missing = execute_tool(app_, "workspace_link_folder", {{"project_id", "nope"}, {"path", work.string()}});
  EXPECT_EQ(missing.error(), "项目不存在");
  auto empty = execute_tool(app_, "workspace_create", {{"name", "   "}});
  EXPECT_EQ(empty.error(), "项目名称不能为空");
}

TEST_F(WorkspaceTools, OpeningAFileGrantsItBeforeThePageIsAsked) {
  host_.windows.emplace("main", WindowOptions{});
  const auto drawing = config_home_ / "d.sketchloom";
  { std::ofstream(drawing) << "{}"; }
  { std::ofstream(config_home_ / "n.txt") << "x"; }

  auto refused = execute_tool(app_, "file_manage", {{"action", "open"}, {"path", (config_home_ / "n.txt").string()}});
  EXPECT_EQ(refused.error(), "请选择 .quillary、.sketchloom 或 .json 文件");

  app_.bridge.reply_wait = std::chrono::milliseconds(200);
  auto opened = std::async(std::launch::async, [&] {
    return execute_tool(app_, "file_manage", {{"action", "open"}, {"path", drawing.string()}});
  });
  host_.run_until([&] { return !host_.sent().empty(); });
  EXPECT_TRUE(app_.files.granted(std::filesystem::canonical(drawing).string()));
  EXPECT_EQ(host_.sent().at(0).event, "mcp-command");
  EXPECT_EQ(opened.get().error(), "前端执行超时（15秒），请确认 SketchLoom 主窗口已加载完成");
}

}  // namespace
}  // namespace quillary::testing
