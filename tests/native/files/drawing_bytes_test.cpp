// Drawings cross to and from the page as bytes: "open_file" hands its text out under a one-time
// token, the save commands take their text as a request body.
#include "files/drawing_io.hpp"
#include "files/store_fixture.hpp"

namespace quillary::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(Handouts, CollectedOnceAndOnlyByTheWindowGivenThem) {
  Handouts handouts;
  const std::string token = handouts.give("main", "drawing");
  // A wrong token must leave the waiting text in place: the next line still collects it.
  EXPECT_EQ(handouts.take("main", "not-" + token), std::nullopt);
  EXPECT_EQ(handouts.take("main", token), "drawing");
  EXPECT_EQ(handouts.take("main", token), std::nullopt) << "a token collects once";

  const std::string other = handouts.give("main", "x");
  EXPECT_EQ(handouts.take("settings", other), std::nullopt);
  EXPECT_EQ(handouts.take("", other), std::nullopt);
}

TEST(Handouts, UncollectedOnesDoNotPileUp) {
  Handouts handouts;
  std::vector<std::string> tokens;
  // The bound is inclusive, so one more text is handed out than may wait. That pushes out number
  // 0, while the last one, numbered kMaxWaiting, can still be collected.
  for (std::size_t i = 0; i <= Handouts::kMaxWaiting; ++i) tokens.push_back(handouts.give("main", std::to_string(i)));
  EXPECT_EQ(handouts.take("main", tokens.front()), std::nullopt) << "the oldest made room";
  EXPECT_EQ(handouts.take("main", tokens.back()), std::to_string(Handouts::kMaxWaiting));
}

class DrawingBytesTest : public StoreTest {
 protected:
  // Sends a command with its text as a separate body and runs the host's loop until the reply
  // callback has fired. After 20 seconds without a reply the result is the error "no answer", so a
  // stuck command fails the test instead of hanging it.
  Reply with_body(const std::string& name, const json& args, std::string body, const std::string& window = "main") {
    std::optional<Reply> answer;
    app.invoke_with_body(window, name, args.dump(), std::move(body), [&](Reply reply) { answer = std::move(reply); });
    host.run_until([&] { return answer.has_value(); }, std::chrono::seconds(20));
    return answer.value_or(std::unexpected(std::string("no answer")));
  }
};

TEST_F(DrawingBytesTest, OpenAnswersATokenForTheTextNotTheText) {
  const fs::path file = work / "a.quillary";
  write_file(file, "{\"v\":1}");
  link(work);
  const json opened = ok("open_file", {{"path", file.string()}});
  EXPECT_FALSE(opened.contains("text"));
  // The token was given to "main", so another window gets nothing for it even with the right
  // value.
  EXPECT_EQ(app.handouts.take("settings", opened["token"].get<std::string>()), std::nullopt);
  EXPECT_EQ(collected(ok("open_file", {{"path", file.string()}})), "{\"v\":1}");
}

TEST_F(DrawingBytesTest, SaveTakesItsTextAsTheBody) {
  const fs::path file = work / "a.quillary";
  const std::string text = "{\"title\":\"\xe7\x94\xbb\xe7\xa8\xbf\"}";
  auto saved = with_body("save_file_to_path", {{"path", file.string()}}, text);
  ASSERT_TRUE(saved) << saved.error();
  // The stamp is the digest of the body's bytes as sent, so the page can use it for its next save
  // without reading the file again.
  EXPECT_EQ(json::parse(*saved), json({{"path", file.string()}, {"stamp", digest(text)}}));
  EXPECT_EQ(read_file(file), text);

  auto again = with_body("save_file", {{"path", file.string()}, {"stamp", digest(text)}, {"name", "a"}}, "second");
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(read_file(file), "second");
  // The stamp still describes the first text, but the disk now holds "second", so the save is
  // refused as a conflict.
  EXPECT_EQ(with_body("save_file", {{"path", file.string()}, {"stamp", digest(text)}, {"name", "a"}}, "third").error(),
            "磁盘版本已更改，请另存副本");
  EXPECT_EQ(read_file(file), "second");
}

TEST_F(DrawingBytesTest, RefusedBodiesWriteNothing) {
  const fs::path file = work / "a.quillary";
  write_file(file, "kept");
  const json to_path = {{"path", file.string()}};
  // Each row holds a label, the command, its arguments, the body and the expected error.
  const std::vector<std::tuple<std::string, std::string, json, std::string, std::string>> cases{
      {"one byte over the limit", "save_file_to_path", to_path, std::string(kMaxDrawingBytes + 1, ' '), "画稿超出 25 MB 上限"},
      {"over the limit, before the window check", "save_file", {{"path", file.string()}, {"stamp", ""}, {"name", "a"}},
       std::string(kMaxDrawingBytes + 1, ' '), "画稿超出 25 MB 上限"},
      {"not UTF-8", "save_file_to_path", to_path, "{\"a\":\"\xc3\x28\"}", "stream did not contain valid UTF-8"},
      {"text also in the arguments", "save_file_to_path", {{"path", file.string()}, {"text", "x"}}, "y", "invalid command message"},
      {"a command without a body", "rename_drawing", {{"path", file.string()}, {"newName", "b"}}, "draft",
       "command rename_drawing takes no body"},
  };
  for (const auto& [what, name, args, body, expected] : cases) {
    // The label also picks the window: the row ending in "window check" is sent from "settings".
    // Getting the size error there shows that the size is tested first, so rewording that label
    // changes what the row tests.
    auto reply = with_body(name, args, body, what.ends_with("window check") ? "settings" : "main");
    // A reply that succeeds is turned into "saved", which matches no expected error, so an
    // accepted body fails the row.
    EXPECT_EQ(reply ? std::string("saved") : reply.error(), expected) << what;
    EXPECT_EQ(read_file(file), "kept") << what;
  }
  // This body is small and valid, so the window is the one thing left to refuse.
  EXPECT_EQ(with_body("save_file_to_path", to_path, "x", "settings").error(), "此窗口只支持观看");
  EXPECT_EQ(read_file(file), "kept");
}

// A drawing's draft crosses as the drawing's own text; the stored draft wraps it with the tab's name
// in the form every version reads back at start.
TEST_F(DrawingBytesTest, ADraftTakesTheDrawingAsTheBodyAndStoresItWrapped) {
  const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const fs::path stored = home.data_dir / "drafts" / (id + ".json");
  // Chosen to be hard to wrap: it already holds escaped quotes and an escaped line break, plus a
  // Chinese character and U+2028 as raw UTF-8. Storing it as a JSON string has to escape the
  // quotes and backslashes once more.
  const std::string drawing = "{\"json\":{\"objects\":[{\"text\":\"say \\\"hi\\\"\\n\xe7\x94\xbb\xe2\x80\xa8\"}]}}";
  auto written = with_body("recovery", {{"id", id}, {"name", "Plan \"B\" \xe7\xa8\xbf"}}, drawing);
  ASSERT_TRUE(written) << written.error();
  const std::string text = read_file(stored);
  EXPECT_TRUE(text.starts_with("{\"name\":")) << text;
  EXPECT_EQ(json::parse(text), json({{"name", "Plan \"B\" \xe7\xa8\xbf"}, {"text", drawing}}));
  // Two parses undo the two layers: the first yields the wrapper, the second turns its "text"
  // string back into the drawing.
  EXPECT_EQ(json::parse(json::parse(text)["text"].get<std::string>()), json::parse(drawing));
  EXPECT_EQ(ok("recovery", {{"id", id}}), text) << "read back as stored";
  EXPECT_EQ(ok("recovery_drafts"), json::array({{{"id", id}, {"text", text}}}));

  // A refused draft keeps the one before it.
  EXPECT_EQ(with_body("recovery", {{"id", id}, {"name", "a"}}, "{\"a\":\"\xc3\x28\"}").error(), "stream did not contain valid UTF-8");
  // Size and encoding are both tested before the stored draft is touched, so the file still equals
  // the text read earlier.
  EXPECT_EQ(with_body("recovery", {{"id", id}, {"name", "a"}}, std::string(kMaxDrawingBytes + 1, ' ')).error(), "画稿超出 25 MB 上限");
  EXPECT_EQ(read_file(stored), text);

  // The empty body removes it, as the empty text always did.
  ASSERT_TRUE(with_body("recovery", {{"id", id}}, ""));
  EXPECT_FALSE(fs::exists(stored));
  // With neither text nor body the command reads, and a draft that is gone reads as null, not as
  // an error.
  EXPECT_EQ(ok("recovery", {{"id", id}}), json(nullptr));
}

}  // namespace
}  // namespace quillary::testing
