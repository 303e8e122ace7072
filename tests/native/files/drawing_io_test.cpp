/*
 * Checks how drawings and drafts are stored, partly through direct calls to the file helpers and
 * partly through commands sent to the app, comparing the replies with what is then on disk.
 * Opening a drawing answers its path, a stamp (the digest of its content) and a token for its
 * text; saving in place hands the stamp back and is refused once the disk holds something else. A
 * path is usable only after a grant, which comes from a linked folder, a dialog choice, or a save
 * or creation by the app, and which follows a rename. Drafts need no grant: they live in the data
 * folder, as one unnamed draft or one file per document id.
 */
#include <future>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "files/atomic_write.hpp"
#include "files/no_replace.hpp"
#include "files/drawing_io.hpp"
#include "files/recovery_drafts.hpp"
#include "files/store_fixture.hpp"

namespace quillary::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Finds staged copies by their ".tmp" prefix. It looks only at the folder itself, not below it, so
// pass the folder that holds the target.
std::vector<std::string> temporaries(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& item : fs::directory_iterator(dir))
    if (item.path().filename().string().starts_with(".tmp")) found.push_back(item.path().filename().string());
  return found;
}

TEST(DrawingPaths, SupportedExtensions) {
  // Only the last extension counts, in any letter case. "a.quillary.bak" therefore fails, and so
  // does ".quillary", whose leading dot starts a name without an extension. The last row has an
  // extension that is not valid UTF-8 and must answer false, not throw.
  const std::vector<std::pair<std::string, bool>> cases{
      {"/d/a.quillary", true}, {"/d/a.QUILLARY", true}, {"/d/a.SketchLoom", true}, {"/d/a.JSON", true},
      {"/d/a.quillary.bak", false}, {"/d/a", false}, {"/d/a.txt", false}, {"/d/.quillary", false},
      {"/d/a.\xff\xfe", false}};
  for (const auto& [path, expected] : cases) EXPECT_EQ(supported(path), expected) << path;
}

TEST(DrawingPaths, DigestIsLowerHexSha256) {
  // This is the published SHA-256 test value for "abc". Stamps are compared as strings, so a
  // change of letter case or length would make stamps already handed out look stale.
  EXPECT_EQ(digest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(StoreTest, ReadDrawingTakesUtf8TextOnly) {
  // The 40 leading spaces put the bad bytes well past the start, so a check of the first bytes
  // alone would miss them. C3 28 is a lead byte without its continuation, and ED A0 80 encodes a
  // surrogate, which UTF-8 forbids. The last row gives its length, 13, because the literal would
  // otherwise end at the NUL; a NUL is refused with the same message.
  const std::vector<std::pair<std::string, bool>> cases{
      {std::string(40, ' ') + "{\"title\":\"\xe7\x94\xbb\xe7\xa8\xbf\"}", true},
      {std::string(40, ' ') + "{\"title\":\"\xc3\x28\"}", false},
      {std::string(40, ' ') + "{\"title\":\"\xed\xa0\x80\"}", false},
      {std::string(40, ' ') + std::string("{\"title\":\"\0\"}", 13), false}};
  for (const auto& [text, readable] : cases) {
    const fs::path path = work / "a.quillary";
    write_file(path, text);
    const auto read = read_drawing(path);
    EXPECT_EQ(read.has_value(), readable) << text;
    if (read) EXPECT_EQ(read->text, text);
    else EXPECT_EQ(read.error(), "stream did not contain valid UTF-8");
  }
}

TEST_F(StoreTest, AtomicKeepsPermissionBitsAndLeavesNoTemporary) {
  const fs::path target = work / "a.quillary";
  write_file(target, "old");
  // The mode is set by hand because the save replaces the file with a new one, which would
  // otherwise bring its own permissions.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(atomic_write(target, "new"));
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
  EXPECT_TRUE(temporaries(work).empty());
}

TEST_F(StoreTest, FailedRenameLeavesTargetAndNoTemporary) {
  // A non-empty directory cannot be replaced by a file: the final rename fails.
  const fs::path target = work / "taken.quillary";
  // Writing a file below the target's name turns the target itself into a non-empty directory.
  write_file(target / "inside.txt", "keep");
  auto written = atomic_write(target, "new");
  ASSERT_FALSE(written);
  // Only the prefix is compared; what follows it is left open.
  EXPECT_TRUE(written.error().starts_with("failed to persist temporary file: ")) << written.error();
  EXPECT_EQ(read_file(target / "inside.txt"), "keep");
  EXPECT_TRUE(temporaries(work).empty());
}

TEST_F(StoreTest, AtomicWithoutParentOrDirectory) {
  // A bare name has no parent folder in which the temporary file could be placed, so it is
  // refused. A parent that is named but missing gives the system's error instead: atomic_write
  // does not create folders.
  EXPECT_EQ(atomic_write("bare.quillary", "x").error(), "文件位置无效");
  EXPECT_EQ(atomic_write(work / "missing" / "a.quillary", "x").error(), "No such file or directory");
}

TEST_F(StoreTest, SizeBoundsOfReadAndSave) {
  const fs::path exact = work / "exact.quillary";
  // The limit is inclusive: a file of exactly kMaxDrawingBytes opens, and one byte more is
  // refused.
  write_file(exact, std::string(kMaxDrawingBytes, ' '));
  link(work);
  auto opened = ok("open_file", {{"path", exact.string()}});
  EXPECT_EQ(collected(opened).size(), kMaxDrawingBytes);

  write_file(work / "over.quillary", std::string(kMaxDrawingBytes + 1, ' '));
  EXPECT_EQ(error("open_file", {{"path", (work / "over.quillary").string()}}), "请选择 25 MB 以内的 Quillary 画稿");

  // The size check of "save_file" comes before the window check.
  const json too_big = {{"path", exact.string()}, {"stamp", ""}, {"text", std::string(kMaxDrawingBytes + 1, ' ')}, {"name", "x"}};
  EXPECT_EQ(error("save_file", too_big, "settings"), "画稿超出 25 MB 上限");
  EXPECT_EQ(error("save_file_to_path", {{"path", exact.string()}, {"text", std::string(kMaxDrawingBytes + 1, ' ')}}),
            "画稿超出 25 MB 上限");
  // A text of exactly the limit is saved too. The stamp from the opening above still fits, since
  // the refused saves left the file alone.
  auto saved = ok("save_file", {{"path", exact.string()}, {"stamp", opened["stamp"]}, {"text", std::string(kMaxDrawingBytes, 'x')}, {"name", "x"}});
  EXPECT_EQ(saved["stamp"], digest(std::string(kMaxDrawingBytes, 'x')));
}

TEST_F(StoreTest, OpeningByPathNeedsTheDialogOnce) {
  const fs::path file = work / "a.quillary";
  write_file(file, "{\"v\":1}");
  EXPECT_EQ(error("open_file", {{"path", file.string()}}), "请通过打开对话框选择文件");
  EXPECT_EQ(error("open_file", {{"path", file.string()}}, "settings"), "此窗口只支持观看");

  // The host answers its dialogs from this list in order: first a cancelled one, which gives null
  // and no error, then a path with a "." part in it. The reply names the file without that part,
  // so one file does not appear under two paths.
  host.choices = {std::nullopt, (work / "." / "a.quillary").string()};
  EXPECT_EQ(ok("open_file", {{"path", nullptr}}), json(nullptr));
  auto chosen = ok("open_file", {{"path", nullptr}});
  EXPECT_EQ(chosen["path"], file.string());
  EXPECT_EQ(chosen["stamp"], digest("{\"v\":1}"));
  EXPECT_EQ(collected(chosen), "{\"v\":1}");
  // The same call that was refused at the start now works, because choosing the file in the dialog
  // granted it.
  EXPECT_EQ(ok("open_file", {{"path", file.string()}})["path"], file.string());
}

TEST_F(StoreTest, SecondTabSavingWithAnOldStampConflicts) {
  const fs::path file = work / "shared.quillary";
  write_file(file, "v0");
  link(work);
  // Both tabs read "v0" and hold the same stamp. The first save puts "tab one" on disk, so the
  // second tab's stamp no longer matches and its text must not overwrite that.
  const auto first = ok("open_file", {{"path", file.string()}});
  const auto second = ok("open_file", {{"path", file.string()}});
  ok("save_file", {{"path", file.string()}, {"stamp", first["stamp"]}, {"text", "tab one"}, {"name", "shared"}});
  EXPECT_EQ(error("save_file", {{"path", file.string()}, {"stamp", second["stamp"]}, {"text", "tab two"}, {"name", "shared"}}),
            "磁盘版本已更改，请另存副本");
  EXPECT_EQ(read_file(file), "tab one");
  // The new text was written beside the file while the check ran: that copy is gone too.
  EXPECT_TRUE(temporaries(work).empty());

  // Save as still works and grants the new place.
  host.choices = {(work / "copy.quillary").string()};
  // A null path asks for a place through the dialog, with the name as the suggestion. There is no
  // earlier version to compare with, so the stamp is empty.
  auto copy = ok("save_file", {{"path", nullptr}, {"stamp", ""}, {"text", "tab two"}, {"name", "shared copy"}});
  EXPECT_EQ(host.suggested_names.back(), "shared copy");
  EXPECT_EQ(copy, json({{"path", (work / "copy.quillary").string()}, {"stamp", digest("tab two")}}));
  // The path and stamp from the reply are enough for the next save in place, with no further
  // dialog.
  ok("save_file", {{"path", copy["path"]}, {"stamp", copy["stamp"]}, {"text", "again"}, {"name", "x"}});
}

TEST_F(StoreTest, SaveRefusals) {
  const fs::path file = work / "a.quillary";
  write_file(file, "v0");
  // The stamp is right, yet knowing the content does not replace the grant: the file was never
  // opened here.
  EXPECT_EQ(error("save_file", {{"path", file.string()}, {"stamp", digest("v0")}, {"text", "x"}, {"name", "a"}}), "文件未打开");
  // This path has no grant either, but a missing file is reported first.
  EXPECT_EQ(error("save_file", {{"path", (work / "gone.quillary").string()}, {"stamp", ""}, {"text", "x"}, {"name", "a"}}),
            "No such file or directory");
  // Two dialog answers, used in order: a name with the wrong extension, which is an error, then a
  // cancelled dialog, which is null.
  host.choices = {(work / "a.txt").string(), std::nullopt};
  EXPECT_EQ(error("save_file", {{"path", nullptr}, {"stamp", ""}, {"text", "x"}, {"name", "a"}}),
            "请选择 .quillary、.sketchloom 或 .json 扩展名");
  EXPECT_EQ(ok("save_file", {{"path", nullptr}, {"stamp", ""}, {"text", "x"}, {"name", "a"}}), json(nullptr));
  EXPECT_EQ(error("save_file_to_path", {{"path", (work / "a.txt").string()}, {"text", "x"}}),
            "请选择 .quillary、.sketchloom 或 .json 扩展名");
}

TEST_F(StoreTest, SaveToPathMakesFoldersAndGrants) {
  const fs::path file = work / "deep" / "er" / "n.quillary";
  // Neither folder exists yet and nothing was granted; the command creates the folders, and the
  // path opens right afterwards.
  auto saved = ok("save_file_to_path", {{"path", file.string()}, {"text", "hello"}});
  EXPECT_EQ(saved, json({{"path", file.string()}, {"stamp", digest("hello")}}));
  EXPECT_EQ(collected(ok("open_file", {{"path", file.string()}})), "hello");
}

TEST_F(StoreTest, RenameRules) {
  link(work);
  struct Case {
    std::string from, new_name, expected;  // expected: file name, or the error text
  };
  // A new name without a supported extension takes the source's, in its own letter case: "h"
  // becomes "h.Sketchloom", while "d.json" stays as typed. Outer spaces are trimmed, so three
  // spaces count as empty. "taken" becomes "taken.quillary" and collides, but a drawing renamed to
  // its own name succeeds.
  const std::vector<Case> cases{
      {"a.quillary", "b", "b.quillary"},
      {"c.quillary", "d.json", "d.json"},
      {"e.quillary", "  f  ", "f.quillary"},
      {"g.Sketchloom", "h", "h.Sketchloom"},
      {"i.quillary", "x/y", "文件名无效"},
      {"i.quillary", "x\\y", "文件名无效"},
      {"i.quillary", "x..y", "文件名无效"},
      {"i.quillary", "   ", "文件名无效"},
      {"i.quillary", "taken", "同名画稿已存在"},
      {"i.quillary", "i", "i.quillary"},
  };
  write_file(work / "taken.quillary", "t");
  for (const auto& c : cases) {
    // The "i" rows share one source. A refused rename leaves it in place, so it is created only
    // when missing.
    if (!fs::exists(work / c.from)) write_file(work / c.from, "x");
    auto reply = call("rename_drawing", {{"path", (work / c.from).string()}, {"newName", c.new_name}});
    // A dot tells the two kinds of row apart: expected file names contain one, the error texts do
    // not. A new error text with an ASCII dot would be taken for a file name.
    if (c.expected.find('.') == std::string::npos) {
      EXPECT_EQ(reply ? std::string("ok") : reply.error(), c.expected) << c.new_name;
      continue;
    }
    ASSERT_TRUE(reply) << c.new_name << ": " << reply.error();
    EXPECT_EQ(json::parse(*reply), (work / c.expected).string());
    EXPECT_TRUE(fs::exists(work / c.expected));
  }
  // These refusals also show an order: a missing file is reported before its extension is looked
  // at. The next two files exist, one outside the linked folder and one inside it with the wrong
  // extension.
  EXPECT_EQ(error("rename_drawing", {{"path", (work / "taken.txt").string()}, {"newName", "b"}}), "No such file or directory");
  write_file(home.root / "outside" / "o.quillary", "o");
  EXPECT_EQ(error("rename_drawing", {{"path", (home.root / "outside" / "o.quillary").string()}, {"newName", "p"}}), "文件未授权");
  write_file(work / "notes.txt", "n");
  EXPECT_EQ(error("rename_drawing", {{"path", (work / "notes.txt").string()}, {"newName", "p"}}),
            "仅支持重命名 .quillary、.sketchloom 或 .json 画稿");
}

TEST_F(StoreTest, RenameMovesTheGrant) {
  const fs::path outside = home.root / "outside";
  write_file(outside / "a.quillary", "x");
  // The file lies outside any linked folder, so its grant comes from this dialog choice alone and
  // can be seen to move.
  host.choices = {(outside / "a.quillary").string()};
  ok("open_file", {{"path", nullptr}});
  const std::string renamed = ok("rename_drawing", {{"path", (outside / "a.quillary").string()}, {"newName", "b"}});
  // A new file takes the old name, so the refusal below is due to the lost grant and not to a
  // missing file.
  write_file(outside / "a.quillary", "y");
  EXPECT_EQ(error("open_file", {{"path", (outside / "a.quillary").string()}}), "请通过打开对话框选择文件");
  EXPECT_EQ(collected(ok("open_file", {{"path", renamed}})), "x");
}

TEST_F(StoreTest, CreateDrawingNamesAndPaper) {
  EXPECT_EQ(error("create_drawing_in_folder", {{"dirPath", work.string()}, {"name", "Plan"}}), "目录未挂载或无效");
  link(work);
  EXPECT_EQ(ok("create_drawing_in_folder", {{"dirPath", work.string()}, {"name", "Plan"}}), (work / "Plan.quillary").string());
  // Unlike a rename, creation does not accept ".json" as the drawing's extension and adds
  // ".quillary" to it. "Old.SKETCHLOOM" below keeps its ending, and its unknown paper "neon" falls
  // back to "paper".
  EXPECT_EQ(ok("create_drawing_in_folder", {{"dirPath", work.string()}, {"name", "Plan.json"}, {"background", "slate"}}),
            (work / "Plan.json.quillary").string());
  EXPECT_EQ(ok("create_drawing_in_folder", {{"dirPath", work.string()}, {"name", "Old.SKETCHLOOM"}, {"background", "neon"}}),
            (work / "Old.SKETCHLOOM").string());
  // The name is trimmed before the check, so " Plan " meets the existing "Plan.quillary".
  EXPECT_EQ(error("create_drawing_in_folder", {{"dirPath", work.string()}, {"name", " Plan "}}), "同名画稿已存在");
  EXPECT_EQ(error("create_drawing_in_folder", {{"dirPath", work.string()}, {"name", "../x"}}), "文件名无效");
  // The path exists and lies in the linked folder, but it is a file, not a directory.
  EXPECT_EQ(error("create_drawing_in_folder", {{"dirPath", (work / "Plan.quillary").string()}, {"name", "x"}}), "目录未挂载或无效");

  const std::string text = read_file(work / "Plan.quillary");
  EXPECT_TRUE(text.starts_with("{\"background\":\"paper\",\"documentId\":\"")) << text;
  const json plan = json::parse(text);
  // 36 characters is the length of a UUID in text form: 32 hex digits and 4 hyphens.
  EXPECT_EQ(plan["documentId"].get<std::string>().size(), 36u);
  EXPECT_EQ(plan["json"], json({{"objects", json::array()}}));
  EXPECT_GT(plan["updatedAt"].get<std::int64_t>(), 0);
  EXPECT_EQ(plan["version"], 4);
  EXPECT_EQ(json::parse(read_file(work / "Plan.json.quillary"))["background"], "slate");
  EXPECT_EQ(json::parse(read_file(work / "Old.SKETCHLOOM"))["background"], "paper");
  // New drawings are granted: they open by path.
  EXPECT_EQ(ok("open_file", {{"path", (work / "Old.SKETCHLOOM").string()}})["stamp"], digest(read_file(work / "Old.SKETCHLOOM")));
}

TEST_F(StoreTest, RecoveryRoundTrip) {
  // One command does three things, depending on "text": an empty string removes the draft, other
  // text stores it, and null or no text reads it. Removing or reading a draft that does not exist
  // answers null.
  EXPECT_EQ(ok("recovery", {{"text", ""}}), json(nullptr));
  EXPECT_EQ(ok("recovery"), json(nullptr));
  EXPECT_EQ(ok("recovery", {{"text", "{\"name\":\"a\"}"}}), json(nullptr));
  EXPECT_EQ(ok("recovery", {{"text", nullptr}}), "{\"name\":\"a\"}");
  EXPECT_EQ(read_file(home.data_dir / "current-draft.json"), "{\"name\":\"a\"}");
  EXPECT_EQ(error("recovery", {{"text", std::string(kMaxDrawingBytes + 1, 'x')}}), "画稿超出 25 MB 上限");
  EXPECT_EQ(read_file(home.data_dir / "current-draft.json"), "{\"name\":\"a\"}") << "the last draft is kept";
  EXPECT_EQ(ok("recovery", {{"text", ""}}), json(nullptr));
  EXPECT_FALSE(fs::exists(home.data_dir / "current-draft.json"));
  EXPECT_EQ(error("recovery", {}, "settings"), "此窗口只支持观看");
}

TEST(DraftIds, OnlyALowerCaseUuidNamesADraft) {
  for (std::string_view id : {"0f8fad5b-d9cb-469f-a165-70867728950e", "00000000-0000-0000-0000-000000000000"})
    EXPECT_TRUE(valid_draft_id(id)) << id;
  // Several rows keep the right length of 36 and break one other rule: upper case, a letter where
  // the first hyphen belongs, a slash, or a "g", which is no hex digit. Others are one character
  // short or long.
  for (std::string_view id : {"", "0F8FAD5B-D9CB-469F-A165-70867728950E", "0f8fad5b-d9cb-469f-a165-70867728950",
                              "0f8fad5b-d9cb-469f-a165-70867728950e0", "0f8fad5bad9cb-469f-a165-70867728950e",
                              "../../../../../../../../../etc/passwd", "0f8fad5b-d9cb-469f-a165-7086772895/e",
                              "0f8fad5b-d9cb-469f-a165-70867728950g", "0f8fad5b-d9cb-469f-a165-70867728950\0"})
    EXPECT_FALSE(valid_draft_id(id)) << id;
}

// Each document keeps its own draft: writing or removing one never touches another's, and the
// single draft of earlier versions stays readable beside them.
TEST_F(StoreTest, EachDocumentHasItsOwnDraft) {
  const std::string a = "0f8fad5b-d9cb-469f-a165-70867728950e", b = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
  write_file(home.data_dir / "current-draft.json", "{\"name\":\"old\"}");
  EXPECT_EQ(ok("recovery_drafts"), json::array()) << "no folder yet";
  EXPECT_EQ(ok("recovery", {{"id", a}, {"text", "A1"}}), json(nullptr));
  EXPECT_EQ(ok("recovery", {{"id", b}, {"text", "B1"}}), json(nullptr));
  EXPECT_EQ(ok("recovery", {{"id", a}, {"text", "A2"}}), json(nullptr));
  EXPECT_EQ(read_file(home.data_dir / "drafts" / (a + ".json")), "A2");
  EXPECT_EQ(read_file(home.data_dir / "drafts" / (b + ".json")), "B1");
  EXPECT_EQ(ok("recovery", {{"id", b}}), "B1");
  const auto listed = ok("recovery_drafts");
  ASSERT_EQ(listed.size(), 2u);
  // Compared as sets because the order in which a folder lists its files is not fixed.
  EXPECT_EQ(std::set<json>(listed.begin(), listed.end()),
            (std::set<json>{{{"id", a}, {"text", "A2"}}, {{"id", b}, {"text", "B1"}}}));

  EXPECT_EQ(ok("recovery", {{"id", a}, {"text", ""}}), json(nullptr));
  EXPECT_EQ(ok("recovery", {{"id", a}, {"text", ""}}), json(nullptr)) << "removing what is gone succeeds";
  EXPECT_EQ(ok("recovery", {{"id", a}}), json(nullptr));
  EXPECT_EQ(ok("recovery_drafts"), json::array({{{"id", b}, {"text", "B1"}}}));
  EXPECT_EQ(ok("recovery"), "{\"name\":\"old\"}") << "the earlier single draft is untouched";
  EXPECT_EQ(error("recovery_drafts", {}, "settings"), "此窗口只支持观看");
}

TEST_F(StoreTest, ADraftIdNeverNamesAnotherFile) {
  write_file(home.data_dir / "projects.json", "[]");
  const std::string outside = (home.root / "elsewhere").string();
  // An id becomes part of a file name, so relative steps and absolute paths could lead out of the
  // drafts folder. An empty id is an error too and does not fall back to the single unnamed draft.
  const std::vector<std::string> ids{"../projects", "../../elsewhere", outside, "", "projects",
                                     "0F8FAD5B-D9CB-469F-A165-70867728950E"};
  for (const auto& id : ids) {
    // Storing, removing and reading are tried in turn, since each could reach a wrong file in its
    // own way.
    EXPECT_EQ(error("recovery", {{"id", id}, {"text", "x"}}), "草稿编号无效") << id;
    EXPECT_EQ(error("recovery", {{"id", id}, {"text", ""}}), "草稿编号无效") << id;
    EXPECT_EQ(error("recovery", {{"id", id}}), "草稿编号无效") << id;
  }
  EXPECT_EQ(read_file(home.data_dir / "projects.json"), "[]");
  EXPECT_FALSE(fs::exists(home.root / "elsewhere"));
  // Strangers in the folder (a staged write, a file of the user's) are neither listed nor removed.
  fs::create_directories(home.data_dir / "drafts");
  // The two strangers fail for different reasons: the first has no ".json" ending, the second has
  // one but its stem is not a draft id.
  write_file(home.data_dir / "drafts" / ".tmpabc123", "half");
  write_file(home.data_dir / "drafts" / "notes.json", "mine");
  EXPECT_EQ(ok("recovery_drafts"), json::array());
  EXPECT_TRUE(fs::exists(home.data_dir / "drafts" / "notes.json"));
}

// A file that appears at the target while the command waits for the write lock (another save, an
// automation tool) is never replaced: the existence check and the final step run under the lock,
// and the final step itself refuses to replace.
TEST_F(StoreTest, RenameAndCreateNeverReplaceAFileThatAppearedMeanwhile) {
  link(work);
  write_file(work / "a.quillary", "mine");
  struct Case {
    std::string command;
    json args;
    fs::path target;
  };
  const std::vector<Case> cases{
      {"rename_drawing", {{"path", (work / "a.quillary").string()}, {"newName", "b"}}, work / "b.quillary"},
      {"create_drawing_in_folder", {{"dirPath", work.string()}, {"name", "c"}}, work / "c.quillary"},
  };
  for (const auto& c : cases) {
    // The command must not start before the other thread holds the lock, or it could finish before
    // there is anything to wait for.
    std::promise<void> holding;
    std::thread other([&] {
      std::lock_guard lock(app.files.write_lock);
      holding.set_value();
      // The pause gives the command time to arrive at the lock. The file then appears before the
      // lock is released, so a check made only before waiting would have found the name free.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      write_file(c.target, "theirs");
    });
    holding.get_future().wait();
    EXPECT_EQ(error(c.command, c.args), "同名画稿已存在") << c.command;
    // Joined before the next round because the thread refers to this round's promise and case.
    other.join();
    EXPECT_EQ(read_file(c.target), "theirs") << c.command;
  }
  EXPECT_EQ(read_file(work / "a.quillary"), "mine");
}

TEST_F(StoreTest, RecoveryDraftsAreWrittenOffTheMainThreadAndTheLastOneStays) {
  std::vector<std::string> answered;
  // The 20 drafts are sent without running the host's loop in between, so they queue up behind one
  // another.
  for (int i = 0; i < 20; ++i)
    app.invoke("main", "recovery", {{"text", "{\"draft\":" + std::to_string(i) + "}"}},
               [&](Reply reply) { answered.push_back(reply ? *reply : reply.error()); });
  EXPECT_TRUE(answered.empty()) << "the calling (main) thread wrote nothing itself";
  ASSERT_TRUE(host.run_until([&] { return answered.size() == 20; }));
  for (const auto& answer : answered) EXPECT_EQ(answer, "null");
  // Number 19 was sent last. Writes finishing out of order could leave an older draft as the
  // stored one.
  EXPECT_EQ(ok("recovery", {{"text", nullptr}}), "{\"draft\":19}");
}

TEST(NoReplace, RenameRefusesAnExistingTarget) {
  TempHome home;
  write_file(home.root / "from", "from");
  write_file(home.root / "to", "to");
  // The error number is the return value, with 0 for success. A plain POSIX rename would replace
  // "to" without a word; here both files keep their content.
  EXPECT_EQ(rename_no_replace(home.root / "from", home.root / "to"), EEXIST);
  EXPECT_EQ(read_file(home.root / "to"), "to");
  EXPECT_EQ(read_file(home.root / "from"), "from");
  EXPECT_EQ(rename_no_replace(home.root / "from", home.root / "fresh"), 0);
  EXPECT_EQ(read_file(home.root / "fresh"), "from");
  EXPECT_FALSE(fs::exists(home.root / "from"));
}

}  // namespace
}  // namespace quillary::testing
