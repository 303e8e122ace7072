// The bridge over real HTTP on 127.0.0.1: discovery file, access rules, framing and answers.
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <thread>

#include "bridge_fixture.hpp"
#include "mcp/bridge_endpoint.hpp"
#include "support/invoke.hpp"
#include "support/peer.hpp"
#include "support/temp_home.hpp"

namespace quillary::testing {
namespace {

TEST_F(BridgeTest, WritesThePrivateDiscoveryFileAndRemovesItAtShutdown) {
  std::filesystem::create_directories(data_dir());
  const auto file = data_dir() / "mcp-bridge.json";
  { std::ofstream(file) << "stale"; }
  ::chmod(file.c_str(), 0644);

  auto before = invoke_and_wait(app_, host_, "settings", "mcp_status");
  ASSERT_TRUE(before) << before.error();
  auto status = json::parse(*before);
  EXPECT_EQ(status["running"], false);
  EXPECT_TRUE(status["port"].is_null());
  EXPECT_TRUE(status["bridgePath"].is_null());
  EXPECT_EQ(status["configSnippet"]["mcpServers"]["quillary"]["args"], json::array({"--mcp"}));
  EXPECT_EQ(status["configSnippet"]["mcpServers"]["quillary"]["command"], status["binaryPath"]);

  start();
  const std::string text = read_file(file);
  EXPECT_TRUE(std::regex_match(text, std::regex("\\{\n  \"port\": [0-9]+,\n  \"token\": \"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-"
                                                "[89ab][0-9a-f]{3}-[0-9a-f]{12}\",\n  \"pid\": [0-9]+\n\\}")))
      << text;
  EXPECT_EQ(json::parse(text)["port"], info_.port);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);

  status = json::parse(*invoke_and_wait(app_, host_, "main", "mcp_status"));
  EXPECT_EQ(status["running"], true);
  EXPECT_EQ(status["port"], info_.port);
  EXPECT_EQ(status["bridgePath"], file.string());
  EXPECT_EQ(invoke_and_wait(app_, host_, "audience", "mcp_status").error(), "此窗口无权读取 MCP 状态");

  app_.bridge.shutdown();
  EXPECT_FALSE(std::filesystem::exists(file));
  status = json::parse(*invoke_and_wait(app_, host_, "settings", "mcp_status"));
  EXPECT_EQ(status["running"], false);
  EXPECT_TRUE(status["bridgePath"].is_null());
}

TEST_F(BridgeTest, ASecondStartOverwritesTheFileAndItsExitRemovesIt) {
  start();
  FakeHost other_host;
  App second(other_host);
  ASSERT_TRUE(start_bridge(second));
  const auto file = data_dir() / "mcp-bridge.json";
  EXPECT_EQ(parse_bridge_info(read_file(file))->token, second.bridge.info()->token);
  EXPECT_NE(second.bridge.info()->token, info_.token);
  second.bridge.shutdown();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(rpc(R"({"method":"tools/list"})").status, 200);  // the first still serves
}

struct AccessCase {
  const char* what;
  std::string request;  // "{token}" stands for the real token
  int status;
  std::string body;  // exact body, or a prefix when it ends with "…"
};

TEST_F(BridgeTest, AccessRulesAndAnswers) {
  start();
  const std::string head_end = "\r\nContent-Type: application/json\r\nConnection: close\r\n";
  auto post = [&](std::string target, std::string auth_line, std::string body) {
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth_line +
           "\r\nContent-Length: " + std::to_string(body.size()) + head_end + "\r\n" + body;
  };
  const std::string list = R"({"method":"tools/list"})";
  const std::vector<AccessCase> cases{
      {"header name in lower case", post("/rpc", "authorization: Bearer {token}", R"([])"), 200,
       R"({"error":"Unsupported method: ","ok":false})"},
      {"a non-matching Authorization header is skipped",
       post("/rpc", "Authorization: Bearer nope\r\nAuthorization: Bearer {token}", R"({"method":"x"})"), 200,
       R"({"error":"Unsupported method: x","ok":false})"},
      {"two spaces after Bearer", post("/rpc", "Authorization: Bearer  {token}", list), 403, R"({"error":"Forbidden"})"},
      {"another token", post("/rpc", "Authorization: Bearer 00000000-0000-4000-8000-000000000000", list), 403,
       R"({"error":"Forbidden"})"},
      {"scheme in other case", post("/rpc", "Authorization: bearer {token}", list), 403, R"({"error":"Forbidden"})"},
      {"no token", post("/rpc", "X-Other: 1", list), 403, R"({"error":"Forbidden"})"},
      {"trailing slash", post("/rpc/", "Authorization: Bearer {token}", list), 403, R"({"error":"Forbidden"})"},
      {"query string", post("/rpc?a=1", "Authorization: Bearer {token}", list), 403, R"({"error":"Forbidden"})"},
      {"GET", "GET /rpc HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer {token}\r\nConnection: close\r\n\r\n", 403,
       R"({"error":"Forbidden"})"},
      {"body not UTF-8", post("/rpc", "Authorization: Bearer {token}", "{\"method\":\"\xff\"}"), 400,
       R"({"error":"Invalid body"})"},
      {"body not JSON", post("/rpc", "Authorization: Bearer {token}", "{"), 400, R"({"error":"Invalid JSON: …)"},
      {"call without params", post("/rpc", "Authorization: Bearer {token}", R"({"method":"tools/call"})"), 200,
       R"({"ok":true,"result":{"content":[{"text":"未知工具: ","type":"text"}],"isError":true}})"},
      {"unknown tool", post("/rpc", "Authorization: Bearer {token}",
                            R"({"method":"tools/call","params":{"name":"Canvas_get_state"}})"), 200,
       R"({"ok":true,"result":{"content":[{"text":"未知工具: Canvas_get_state","type":"text"}],"isError":true}})"},
  };
  for (const auto& c : cases) {
    const std::string request = std::regex_replace(c.request, std::regex("\\{token\\}"), info_.token);
    const auto answer = raw_http(info_.port, request);
    EXPECT_EQ(answer.status, c.status) << c.what;
    if (c.body.ends_with("…"))
      EXPECT_TRUE(answer.body.starts_with(c.body.substr(0, c.body.size() - 3))) << c.what << ": " << answer.body;
    else
      EXPECT_EQ(answer.body, c.body) << c.what;
    EXPECT_NE(answer.head.find("\r\nContent-Type: application/json; charset=utf-8"), std::string::npos) << c.what;
  }

  const auto listed = rpc(list);
  ASSERT_EQ(listed.status, 200);
  const auto tools = json::parse(listed.body)["result"]["tools"];
  ASSERT_EQ(tools.size(), 15u);
  EXPECT_EQ(tools[0]["name"], "canvas_get_state");
  EXPECT_EQ(tools[14]["name"], "live_control");
  EXPECT_TRUE(listed.body.starts_with(R"({"ok":true,"result":{"tools":[{"description":)")) << "keys in ascending order";
}

TEST_F(BridgeTest, TheTokenIsCheckedBeforeTheBodyIsRead) {
  start();
  const std::string head_only = "POST /rpc HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer wrong\r\n"
                                "Content-Length: 67108864\r\n\r\n";
  Peer peer(info_.port);
  peer.send(head_only);
  auto received = peer.read_answers(1, std::chrono::seconds(10));
  EXPECT_TRUE(received.text.starts_with("HTTP/1.1 403")) << received.text;
  EXPECT_TRUE(received.text.ends_with(R"({"error":"Forbidden"})"));
}

TEST_F(BridgeTest, DeeplyNestedJsonIsRefused) {
  start();
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const auto deep = rpc(R"({"method":"tools/call","params":)" + nested(1'000'000) + "}");
  EXPECT_EQ(deep.status, 400);
  EXPECT_EQ(deep.body, R"({"error":"Invalid JSON: JSON nested deeper than 128 levels"})");
  const auto fine = rpc(R"({"method":"x","params":)" + nested(127) + "}");
  EXPECT_EQ(fine.body, R"({"error":"Unsupported method: x","ok":false})");
  EXPECT_EQ(rpc(R"({"method":"x","params":)" + nested(128) + "}").status, 400);
}

TEST_F(BridgeTest, ShutdownDoesNotWaitForAClientThatStopsReading) {
  start();
  Peer slow(info_.port, 4096);
  std::string pipelined;
  const std::string list = R"({"method":"tools/list"})";
  for (int i = 0; i < 300; ++i)
    pipelined += "POST /rpc HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + info_.token +
                 "\r\nContent-Length: " + std::to_string(list.size()) + "\r\n\r\n" + list;
  slow.send(pipelined);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // answers pile up unread
  app_.bridge.shutdown();
  EXPECT_TRUE(slow.read_until_closed(std::chrono::seconds(5)).closed);
}

TEST_F(BridgeTest, ARequestTakenAfterShutdownGets503) {
  start();
  app_.bridge.running = false;
  HttpRequest request{boost::beast::http::verb::post, "/rpc", 11};
  request.set(boost::beast::http::field::authorization, "Bearer " + info_.token);
  request.body() = R"({"method":"tools/list"})";
  const auto response = handle_bridge_request(app_, request, "Bearer " + info_.token);
  EXPECT_EQ(response.result_int(), 503);
  EXPECT_TRUE(response.body().empty());
}

TEST(BridgeAnswer, TextThatIsNotUtf8StillMakesAWholeAnswer) {
  // A file name on Linux is bytes; one that is not UTF-8 must not empty the answer it appears in.
  const auto response = json_response(200, {{"ok", true}, {"result", {{"name", std::string("plan\xff.quillary")}}}});
  EXPECT_EQ(response.result_int(), 200);
  const auto body = json::parse(response.body(), nullptr, false);
  ASSERT_FALSE(body.is_discarded()) << response.body();
  EXPECT_EQ(body["result"]["name"], "plan\uFFFD.quillary");
}

TEST_F(BridgeTest, StartFailuresAreReportedAndLogged) {
  std::filesystem::create_directories(config_home_);
  { std::ofstream(data_dir()) << "a file where the directory belongs"; }
  ::testing::internal::CaptureStderr();
  app_.on_setup();
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(logged.starts_with("[Quillary MCP] ")) << logged;
  EXPECT_TRUE(logged.ends_with("\n"));
  EXPECT_FALSE(app_.bridge.running);
  EXPECT_FALSE(app_.bridge.info());

  ScopedEnv no_xdg("XDG_CONFIG_HOME", nullptr), no_home("HOME", nullptr);
  EXPECT_EQ(start_bridge(app_).error(), "无法获取 HOME 环境变量");
}

}  // namespace
}  // namespace quillary::testing
