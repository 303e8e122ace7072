/*
 * Drives commands through App with a fake host and checks what is refused, what reaches a
 * command's body and on which thread the answer arrives. Most cases sit in one table: each invokes
 * a command from a named window with JSON arguments, and either the reply carries the expected
 * error text and no body ran, or exactly one body ran. The remaining tests define their own bodies
 * to look at argument filtering, threads, results that cannot be sent and the optional precheck.
 * Bodies must be defined before the invocation, and async replies need the host's loop to run.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "main/app.hpp"
#include "support/invoke.hpp"

namespace quillary {
namespace {

using testing::FakeHost;
using testing::invoke_and_wait;

// A body that echoes its decoded arguments, so a case can see what reached it.
void echo(App& app, std::string_view name, int* runs) {
  // The body keeps the raw counter pointer, so the counter has to be alive whenever a command can
  // still run.
  app.commands.define(name, [runs](const Call& call) -> Result {
    ++*runs;
    return json{{"window", call.window}, {"args", call.args.all()}};
  });
}

struct DispatchCase {
  const char* what;
  const char* window;
  const char* command;
  json args;
  std::optional<std::string> error;  // expected refusal (substring), or nullopt for success
  // GoogleTest finds this through argument-dependent lookup and prints the description for a
  // failing case instead of the raw bytes of the struct.
  friend void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.what; }
};

class Dispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, FollowsTheTable) {
  FakeHost host;
  App app(host);
  int runs = 0;
  // Every command in the table gets a body, so a refusal comes from dispatch and not from a
  // command left undefined.
  for (const auto& spec : command_table()) echo(app, spec.name, &runs);

  const auto& c = GetParam();
  Reply reply = invoke_and_wait(app, host, c.window, c.command, c.args);
  if (c.error) {
    ASSERT_FALSE(reply) << c.what;
    // The match is on a substring, which lets a case name just the offending argument or command
    // and leave the rest of the wording free.
    EXPECT_NE(reply.error().find(*c.error), std::string::npos) << c.what << ": " << reply.error();
    EXPECT_EQ(runs, 0) << c.what << ": the body must not run";
  } else {
    ASSERT_TRUE(reply) << c.what << ": " << reply.error();
    EXPECT_EQ(runs, 1) << c.what;
  }
}

// Several rows fail for two reasons at once to pin the order of the checks. list_folder from the
// audience window with no arguments must give the window refusal, not the missing path;
// create_subfolder with dirPath 1 and name 2 must name dirPath. For open_file, path may be absent
// or null, yet 7 is still refused by type. Test names use the index because the descriptions
// contain spaces, which GoogleTest does not accept in names.
INSTANTIATE_TEST_SUITE_P(
    Cases, Dispatch,
    ::testing::Values(
        DispatchCase{"unknown name", "main", "no_such_command", json::object(), "no_such_command"},
        DispatchCase{"name in other letter case", "main", "List_Folder", {{"path", "/"}}, "List_Folder"},
        DispatchCase{"main-only from settings", "settings", "list_folder", {{"path", "/"}}, "此窗口只支持观看"},
        DispatchCase{"window check before decoding", "audience", "list_folder", json::object(), "此窗口只支持观看"},
        DispatchCase{"any window", "audience", "get_settings", json::object(), std::nullopt},
        DispatchCase{"main or settings", "settings", "mcp_status", json::object(), std::nullopt},
        DispatchCase{"main or settings refuses audience", "audience", "mcp_status", json::object(), "此窗口无权读取 MCP 状态"},
        DispatchCase{"audience only", "audience", "audience_ready", json::object(), std::nullopt},
        DispatchCase{"audience only refuses main", "main", "audience_ready", json::object(), "仅观众窗口可请求同步"},
        DispatchCase{"missing key names it", "main", "create_subfolder", {{"dirPath", "/tmp"}}, "name"},
        DispatchCase{"wrong type names it", "main", "list_folder", {{"path", 3}}, "path"},
        DispatchCase{"first bad argument wins", "main", "create_subfolder", {{"dirPath", 1}, {"name", 2}}, "dirPath"},
        DispatchCase{"or null: absent", "main", "open_file", json::object(), std::nullopt},
        DispatchCase{"or null: null", "main", "open_file", {{"path", nullptr}}, std::nullopt},
        DispatchCase{"or null: still typed", "main", "open_file", {{"path", 7}}, "path"},
        DispatchCase{"required even beside a null", "main", "save_file",
                     {{"path", nullptr}, {"text", ""}, {"name", "a"}}, "stamp"},
        DispatchCase{"extra keys ignored", "main", "list_folder", {{"path", "/"}, {"extra", true}}, std::nullopt},
        DispatchCase{"integer argument", "main", "start_show", {{"network", false}, {"screen", 1.5}}, "screen"},
        DispatchCase{"any JSON value may be null", "main", "publish_audience_update", {{"id", "s"}, {"update", nullptr}},
                     std::nullopt},
        DispatchCase{"export kind", "main", "save_export", {{"kind", "svg"}, {"name", "a"}, {"data", ""}}, std::nullopt},
        DispatchCase{"export kind outside the table", "main", "save_export", {{"kind", "jpeg"}, {"name", "a"}, {"data", ""}},
                     "kind"},
        DispatchCase{"settings must be an object", "main", "save_settings", {{"settings", "dark"}}, "settings"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(Dispatch, BodyReceivesOnlyTheDeclaredArgumentsAndTheCallingWindow) {
  FakeHost host;
  App app(host);
  int runs = 0;
  echo(app, "create_subfolder", &runs);
  Reply reply = invoke_and_wait(app, host, "main", "create_subfolder", {{"name", "n"}, {"dirPath", "/d"}, {"x", 1}});
  ASSERT_TRUE(reply);
  // The undeclared x is gone and the two declared arguments remain. Comparing parsed JSON keeps
  // key order and spacing out of the check.
  EXPECT_EQ(json::parse(*reply), (json{{"window", "main"}, {"args", {{"dirPath", "/d"}, {"name", "n"}}}}));
}

TEST(Dispatch, AsyncCommandsAnswerOnTheMainThread) {
  FakeHost host;
  App app(host);
  std::thread::id body_thread;
  app.commands.define("workspace", [&](const Call&) -> Result {
    // Written on another thread, so the test reads it only after the reply has arrived.
    body_thread = std::this_thread::get_id();
    return json::array();
  });
  std::optional<std::thread::id> reply_thread;
  app.invoke("main", "workspace", {{"action", "list"}, {"id", ""}, {"value", ""}},
             [&](Reply) { reply_thread = std::this_thread::get_id(); });
  EXPECT_FALSE(reply_thread) << "an async command must not answer before the runtime ran it";
  // The reply is delivered while the host's loop runs on this thread; without running it the
  // callback would not be called here.
  ASSERT_TRUE(host.run_until([&] { return reply_thread.has_value(); }));
  EXPECT_EQ(*reply_thread, std::this_thread::get_id());
  EXPECT_NE(body_thread, std::this_thread::get_id());
}

TEST(Dispatch, ResultThatIsNotUtf8BecomesTheSpecifiedError) {
  FakeHost host;
  App app(host);
  // The bytes FF and FE cannot occur in UTF-8. The body itself succeeds, so the error has to arise
  // when its result is turned into a reply.
  app.commands.define("list_folder", [](const Call&) -> Result { return json::array({"/tmp/\xff\xfe"}); });
  Reply reply = invoke_and_wait(app, host, "main", "list_folder", {{"path", "/tmp"}});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "path contains invalid UTF-8 characters");
}

TEST(Dispatch, PrecheckRunsBeforeTheWindowCheck) {
  FakeHost host;
  App app(host);
  // The second function is the precheck: it sees the arguments before the body does, and returning
  // a text refuses the call with it.
  app.commands.define(
      "save_file", [](const Call&) -> Result { return nullptr; },
      [](const Args& args) -> std::optional<std::string> {
        if (args.str("text").size() > 4) return "too large";
        return std::nullopt;
      });
  // Five characters exceed the limit of four, and the settings window may not save either. Both
  // checks would refuse this call, so the error shows which came first; with one character only
  // the window refusal is left.
  const json args{{"path", nullptr}, {"stamp", ""}, {"text", "12345"}, {"name", "a"}};
  EXPECT_EQ(invoke_and_wait(app, host, "settings", "save_file", args).error(), "too large");
  json small = args;
  small["text"] = "1";
  EXPECT_EQ(invoke_and_wait(app, host, "settings", "save_file", small).error(), "此窗口只支持观看");
}

TEST(CommandTable, HasTheTwentySevenCommandsOnce) {
  const auto& table = command_table();
  EXPECT_EQ(table.size(), 28u);
  std::set<std::string_view> names;
  for (const auto& spec : table) EXPECT_TRUE(names.insert(spec.name).second) << spec.name;
  // Async and Serial both leave the main thread, but Serial commands also keep their arrival
  // order. Changing a command's kind changes that guarantee for the pages.
  for (auto name : {"workspace", "open_file", "save_file", "save_export", "find_drawings"})
    EXPECT_EQ(find_command(name)->runs, Runs::Async) << name;
  // Disk work that used to stall the main thread: off it, in arrival order.
  for (auto name : {"recovery", "list_folder", "save_file_to_path"}) EXPECT_EQ(find_command(name)->runs, Runs::Serial) << name;
}

}  // namespace
}  // namespace quillary
