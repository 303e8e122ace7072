/*
 * Checks the ways a file gets access without a file dialog: documents handed over by URI, images
 * dropped on the window, and single files allowed by path. Each test first hands files in, then
 * asks for them through the page's commands, so a grant shows as a successful read and a refusal
 * as its message. The work folder is left unlinked where a read has to prove the grant itself.
 */
#include "files/incoming.hpp"
#include "files/store_fixture.hpp"

namespace quillary::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Does no percent-encoding, so it suits only paths without spaces or other reserved characters.
std::string uri(const fs::path& path) { return "file://" + path.string(); }

TEST_F(StoreTest, HandedOverDocumentsAreGrantedQueuedAndAnnouncedOnce) {
  write_file(work / "one two.quillary", "1");
  write_file(work / "B.SKETCHLOOM", "2");
  write_file(work / "data.json", "3");
  fs::create_directories(work / "folder.quillary");
  // Two of the seven survive: the localhost one, with %20 decoded to a space, and the last, whose
  // upper-case extension is accepted. A .json file, a folder, a missing file, a foreign host and
  // an https address are dropped.
  receive_documents(app, {"file://localhost" + (work / "one%20two.quillary").string(), uri(work / "data.json"),
                          uri(work / "folder.quillary"), uri(work / "deleted.quillary"),
                          "file://elsewhere" + (work / "B.SKETCHLOOM").string(), "https://x.test/a.quillary",
                          uri(work / "B.SKETCHLOOM")});
  const auto events = host.sent();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].window, "main");
  EXPECT_EQ(events[0].event, "document-open");
  EXPECT_EQ(events[0].payload, json(nullptr));

  // The refused window must not drain the queue: the next call still gets both documents. That
  // call empties it, so the one after gets an empty array.
  EXPECT_EQ(error("document_open_queue", {}, "settings"), "此窗口只支持观看");
  EXPECT_EQ(ok("document_open_queue"), json::array({(work / "one two.quillary").string(), (work / "B.SKETCHLOOM").string()}));
  EXPECT_EQ(ok("document_open_queue"), json::array());
  EXPECT_EQ(collected(ok("open_file", {{"path", (work / "one two.quillary").string()}})), "1");
  EXPECT_EQ(error("open_file", {{"path", (work / "data.json").string()}}), "请通过打开对话框选择文件");

  receive_documents(app, {uri(work / "data.json"), uri(work / "folder.quillary")});
  EXPECT_EQ(host.sent().size(), 1u);  // nothing left: no event
}

TEST_F(StoreTest, DroppedImages) {
  const std::string jpeg = "\xff\xd8\xff\xe0 jpeg";
  write_file(work / "photo.JPG", jpeg);
  write_file(work / "pic.webp", "ab");
  // 30,000,000 bytes, and dropped like the others, so its refusal below comes from size and not
  // from a missing grant.
  write_file(work / "big.png", std::string(30 * 1000 * 1000, 'x'));
  write_file(work / "doc.gif", "g");
  link(work);
  EXPECT_EQ(error("dropped_image", {{"path", (work / "photo.JPG").string()}}), "图片未授权或过大");  // linked is not enough
  app.on_files_dropped({(work / "photo.JPG").string(), (work / "pic.webp").string(), (work / "big.png").string()}, 0, 0, 1.0);
  EXPECT_EQ(ok("dropped_image", {{"path", (work / "photo.JPG").string()}}), "data:image/jpeg;base64,/9j/4CBqcGVn");
  EXPECT_EQ(ok("dropped_image", {{"path", (work / "pic.webp").string()}}), "data:image/webp;base64,YWI=");
  EXPECT_EQ(error("dropped_image", {{"path", (work / "big.png").string()}}), "图片未授权或过大");
  // doc.gif was never dropped, yet the answer is about its type: the type is checked before the
  // grant.
  EXPECT_EQ(error("dropped_image", {{"path", (work / "doc.gif").string()}}), "请选择 PNG、JPEG 或 WebP 图片");
  EXPECT_EQ(error("dropped_image", {{"path", (work / "photo.JPG").string()}}, "audience"), "此窗口只支持观看");
}

TEST_F(StoreTest, AllowFileGrantsSupportedFiles) {
  write_file(work / "a.json", "{}");
  write_file(work / "a.png", "x");
  // The "." in the path is resolved away, and the cleaned path is what comes back and can be
  // opened.
  EXPECT_EQ(allow_file(app.files, (work / "." / "a.json").string()), (work / "a.json").string());
  EXPECT_EQ(collected(ok("open_file", {{"path", (work / "a.json").string()}})), "{}");
  EXPECT_EQ(allow_file(app.files, (work / "a.png").string()).error(), "请选择 .quillary、.sketchloom 或 .json 文件");
  EXPECT_EQ(allow_file(app.files, (work / "none.json").string()).error(), "No such file or directory");
}

}  // namespace
}  // namespace quillary::testing
