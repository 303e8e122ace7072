// Result formatting, native argument checks, and where outsiders look for the discovery file.
#include "bridge_fixture.hpp"
#include "mcp/tool_catalogue.hpp"
#include "mcp/tool_result.hpp"
#include "mcp/tools.hpp"

namespace quillary::testing {
namespace {

struct FormatCase {
  const char* what;
  json value;
  std::string text;
  std::optional<json> image;
};

TEST(ToolResult, FormatsTextAndImages) {
  const std::vector<FormatCase> cases{
      {"plain object", {{"ok", true}}, "{\n  \"ok\": true\n}", std::nullopt},
      {"image without mime", {{"image_base64", "AAAA"}, {"w", 1}}, "{\n  \"w\": 1\n}",
       json{{"type", "image"}, {"data", "AAAA"}, {"mimeType", "image/jpeg"}}},
      {"image with mime", {{"image_base64", "AAAA"}, {"image_mime", "image/png"}}, "{}",
       json{{"type", "image"}, {"data", "AAAA"}, {"mimeType", "image/png"}}},
      {"non-string mime falls back", {{"image_base64", "AA"}, {"image_mime", 3}}, "{}",
       json{{"type", "image"}, {"data", "AA"}, {"mimeType", "image/jpeg"}}},
      {"numeric image is dropped, mime kept", {{"image_base64", 5}, {"image_mime", "image/png"}},
       "{\n  \"image_mime\": \"image/png\"\n}", std::nullopt},
      {"not an object", json::array({1, "a"}), "[\n  1,\n  \"a\"\n]", std::nullopt},
  };
  for (const auto& c : cases) {
    const json result = format_tool_result(c.value);
    EXPECT_EQ(result["isError"], false) << c.what;
    ASSERT_EQ(result["content"].size(), c.image ? 2u : 1u) << c.what;
    EXPECT_EQ(result["content"][0], json({{"type", "text"}, {"text", c.text}})) << c.what;
    if (c.image) EXPECT_EQ(result["content"][1], *c.image) << c.what;
  }
}

TEST(ToolCatalogue, FifteenToolsWithObjectSchemas) {
  const json tools = tool_definitions();
  ASSERT_EQ(tools.size(), 15u);
  std::set<std::string> names;
  for (const auto& tool : tools) {
    names.insert(tool["name"].get<std::string>());
    EXPECT_EQ(tool["inputSchema"]["type"], "object") << tool["name"];
    EXPECT_TRUE(tool["inputSchema"]["properties"].is_object()) << tool["name"];
    for (const auto& required : tool["inputSchema"].value("required", json::array()))
      EXPECT_TRUE(tool["inputSchema"]["properties"].contains(required)) << tool["name"] << " " << required;
  }
  EXPECT_EQ(names.size(), 15u);
}

struct RouteCase {
  const char* what;
  const char* tool;
  json arguments;
  std::string error;
};

TEST(ExecuteTool, ChecksArgumentsBeforeAnythingChanges) {
  FakeHost host;
  App app(host);
  const std::vector<RouteCase> cases{
      {"unknown name", "nope", json::object(), "未知工具: nope"},
      {"empty name", "", json::object(), "未知工具: "},
      {"create without name", "workspace_create", {{"name", 3}}, "缺少 name 参数"},
      {"link without path", "workspace_link_folder", {{"project_id", "default"}}, "缺少 path 参数"},
      {"unlink with a non-string path", "workspace_unlink_folder", {{"path", json::array()}}, "缺少 path 参数"},
      {"open without path", "file_manage", {{"action", "open"}}, "open 操作必须提供 path 参数"},
  };
  for (const auto& c : cases) {
    auto result = execute_tool(app, c.tool, c.arguments);
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error(), c.error) << c.what;
  }
  EXPECT_TRUE(host.sent().empty());
}

TEST(DefaultBridgePath, FollowsTheOverrideThenTheDataDirectory) {
  struct Case {
    const char *what, *override_path, *xdg, *home;
    std::expected<std::string, std::string> path;
  };
  const std::vector<Case> cases{
      {"override kept untrimmed", " /tmp/b.json ", "/x", "/h", " /tmp/b.json "},
      {"blank override ignored", "   ", nullptr, "/h", "/h/.config/com.quillary.studio/mcp-bridge.json"},
      {"absolute XDG_CONFIG_HOME", nullptr, "/x", "/h", "/x/com.quillary.studio/mcp-bridge.json"},
      {"relative XDG_CONFIG_HOME ignored", nullptr, "rel", "/h", "/h/.config/com.quillary.studio/mcp-bridge.json"},
      {"XDG alone is enough", nullptr, "/x", nullptr, "/x/com.quillary.studio/mcp-bridge.json"},
      {"nothing set", nullptr, nullptr, nullptr, std::unexpected("无法获取 HOME 环境变量")},
      {"empty HOME", nullptr, nullptr, "", std::unexpected("无法获取 HOME 环境变量")},
  };
  for (const auto& c : cases) {
    ScopedEnv a("SKETCHLOOM_MCP_BRIDGE", c.override_path), b("XDG_CONFIG_HOME", c.xdg), d("HOME", c.home);
    auto path = default_bridge_path();
    if (c.path) {
      ASSERT_TRUE(path) << c.what;
      EXPECT_EQ(path->string(), *c.path) << c.what;
    } else {
      EXPECT_EQ(path.error(), c.path.error()) << c.what;
    }
  }
}

TEST(BridgeInfoRecord, RoundTripsAndRequiresEveryKey) {
  const BridgeInfo info{4321, "t", 77};
  EXPECT_EQ(bridge_info_text(info), "{\n  \"port\": 4321,\n  \"token\": \"t\",\n  \"pid\": 77\n}");
  auto back = parse_bridge_info(bridge_info_text(info));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->port, 4321);
  for (const char* bad : {R"({"port":1,"token":"t"})", R"({"port":70000,"token":"t","pid":1})",
                          R"({"port":"1","token":"t","pid":1})", "[]", "{"})
    EXPECT_FALSE(parse_bridge_info(bad)) << bad;
}

}  // namespace
}  // namespace quillary::testing
