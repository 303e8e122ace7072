/*
 * Exercises the project list and what its linked folders open up: listing, subfolders, search and
 * reveal. Tests set up projects either through the page's "workspace" command or by calling the
 * store directly, and both work on the same projects.json in the temporary home. Once a folder is
 * linked, the folder commands accept paths in it, so several tests ask before or outside a link to
 * see the refusal. One test runs page commands and automation tools against the list at once.
 */
#include <set>
#include <thread>

#include "files/folders.hpp"
#include "files/store_fixture.hpp"
#include "mcp/tools.hpp"

namespace quillary::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Sets an environment variable for one scope and puts the old value back.
struct ScopedEnv {
  ScopedEnv(const char* name, const std::string& value) : name(name) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) previous = old;
    ::setenv(name, value.c_str(), 1);
  }
  // A variable that was not set before is removed again, since set-but-empty is a different state
  // to the code that reads it.
  ~ScopedEnv() { previous ? (void)::setenv(name, previous->c_str(), 1) : (void)::unsetenv(name); }
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name;
  std::optional<std::string> previous;
};

json roots_of(const json& list, std::size_t index) { return list.at(index).at("roots"); }

TEST_F(StoreTest, DefaultProjectIsNotWrittenUntilChanged) {
  const json read = ok("workspace", {{"action", "read"}, {"id", ""}, {"value", ""}});
  EXPECT_EQ(read, json::parse(R"([{"id":"default","name":"我的工作区","roots":[]}])"));
  // Reading makes up the default project in its answer without saving it. The first change below
  // writes it to disk together with the new project.
  EXPECT_FALSE(fs::exists(home.data_dir / "projects.json"));

  const json created = ok("workspace", {{"action", "create"}, {"id", ""}, {"value", "  Book  "}});
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[1]["name"], "Book");
  EXPECT_EQ(created[1]["id"].get<std::string>().size(), 36u);
  const std::string file = read_file(home.data_dir / "projects.json");
  EXPECT_EQ(json::parse(file), created);
  // Comparing parsed JSON ignores spacing, so the raw text is checked too: compact, with id first.
  EXPECT_TRUE(file.starts_with("[{\"id\":\"default\",\"name\":")) << file;

  EXPECT_EQ(error("workspace", {{"action", "create"}, {"id", ""}, {"value", "   "}}), "操作无效");
  // An unknown action gets the same general message as a blank name. The direct call at the end
  // names the reason.
  EXPECT_EQ(error("workspace", {{"action", "rename"}, {"id", ""}, {"value", "x"}}), "操作无效");
  EXPECT_EQ(error("workspace", {{"action", "read"}, {"id", ""}, {"value", ""}}, "audience"), "此窗口只支持观看");
  EXPECT_EQ(create_project(app.files, " \t ").error(), "项目名称不能为空");
}

TEST_F(StoreTest, MountUnmountAndCancel) {
  const fs::path a = work / "a", b = work / "b";
  fs::create_directories(a);
  fs::create_directories(b);
  ASSERT_TRUE(create_project(app.files, "Second"));

  // One answer for each of the three mounts below: a path with a "." to be cleaned up, the same
  // folder again, and a cancelled dialog.
  host.choices = {(work / "." / "a").string(), a.string(), std::nullopt};
  json list = ok("workspace", {{"action", "mount"}, {"id", "no-such-id"}, {"value", ""}});
  EXPECT_EQ(roots_of(list, 0), json::array({a.string()}));  // unknown id: the first project
  list = ok("workspace", {{"action", "mount"}, {"id", "default"}, {"value", ""}});
  EXPECT_EQ(roots_of(list, 0), json::array({a.string()}));  // already linked
  // Cancelled: nothing changes, but the list is still written back (compactly).
  write_file(home.data_dir / "projects.json", list.dump(2));
  // The file was just written with indentation, so finding it compact afterwards proves that the
  // cancelled mount wrote it again.
  EXPECT_EQ(ok("workspace", {{"action", "mount"}, {"id", "default"}, {"value", ""}}), list);
  EXPECT_EQ(read_file(home.data_dir / "projects.json"), list.dump());

  const std::string second = list[1]["id"];
  // The folder is already linked here, and linking it once more succeeds without a second entry.
  ASSERT_TRUE(link_folder(app.files, "default", a.string()));
  ASSERT_TRUE(link_folder(app.files, second, a.string()));
  ASSERT_TRUE(link_folder(app.files, second, b.string()));
  // With an empty id the folder is unlinked from both projects: the first loses its only root, the
  // second keeps b.
  list = ok("workspace", {{"action", "unmount"}, {"id", ""}, {"value", a.string()}});
  EXPECT_EQ(roots_of(list, 0), json::array());
  EXPECT_EQ(roots_of(list, 1), json::array({b.string()}));

  EXPECT_EQ(link_folder(app.files, "nope", b.string()).error(), "项目不存在");
  write_file(work / "f.quillary", "x");
  EXPECT_EQ(link_folder(app.files, "default", (work / "f.quillary").string()).error(), "目标路径不是有效目录");
  EXPECT_EQ(unlink_folder(app.files, "nope", b.string()).error(), "项目不存在");
}

TEST_F(StoreTest, MalformedProjectsFileIsReportedAndKept) {
  // The entry has no "roots". The command must name that field in its error and leave the file's
  // text as it was, because saving a fresh list over it would lose the user's projects.
  write_file(home.data_dir / "projects.json", R"([{"id":"default","name":"x"}])");
  const std::string message = error("workspace", {{"action", "create"}, {"id", ""}, {"value", "New"}});
  EXPECT_NE(message.find("roots"), std::string::npos) << message;
  EXPECT_EQ(read_file(home.data_dir / "projects.json"), R"([{"id":"default","name":"x"}])");
}

TEST(Mounted, ComponentWisePrefix) {
  // A plain string prefix would accept /u/x/Workshop under /u/x/Work, so whole path components
  // have to match. The root itself counts as inside, its parent does not, and a trailing slash on
  // the root changes nothing.
  const std::vector<std::tuple<std::string, std::string, bool>> cases{
      {"/u/x/Work/sub/d.quillary", "/u/x/Work", true},
      {"/u/x/Work", "/u/x/Work", true},
      {"/u/x/Workshop/d.quillary", "/u/x/Work", false},
      {"/u/x", "/u/x/Work", false},
      {"/u/x/Work/d.quillary", "/u/x/Work/", true},
  };
  for (const auto& [path, root, inside] : cases) EXPECT_EQ(path_inside(path, root), inside) << path << " in " << root;
}

TEST_F(StoreTest, ListingOrderAndFilter) {
  const fs::path dir = work / "linked";
  // Besides the drawings, the folder holds what the listing must leave out: another file type,
  // hidden names, and symbolic links to both a folder and a drawing.
  for (const char* name : {"b.sketchloom", "a.quillary", "notes.txt", ".hidden.quillary", "Z.json", "é.json", "B.quillary"})
    write_file(dir / name, "x");
  fs::create_directories(dir / "sub");
  fs::create_directories(dir / "Alpha");
  fs::create_directories(dir / ".git");
  fs::create_directory_symlink(dir / "sub", dir / "link-to-sub");
  fs::create_symlink(dir / "a.quillary", dir / "link.quillary");
  EXPECT_EQ(error("list_folder", {{"path", dir.string()}}), "目录未挂载");
  link(dir);

  std::vector<std::pair<std::string, bool>> listed;
  for (const auto& entry : ok("list_folder", {{"path", dir.string()}})) {
    listed.emplace_back(entry["name"], entry["folder"]);
    EXPECT_EQ(entry["path"], (dir / entry["name"].get<std::string>()).string());
  }
  const std::vector<std::pair<std::string, bool>> expected{
      {"Alpha", true}, {"sub", true}, {"a.quillary", false}, {"B.quillary", false}, {"b.sketchloom", false},
      {"Z.json", false}, {"é.json", false}};
  // Keys are the lower-cased names compared byte-wise: "b.quillary" < "b.sketchloom" < "z.json" < "é.json".
  EXPECT_EQ(listed, expected);
  // The path lies in the linked folder and passes that check, so the error comes from opening a
  // file as a directory.
  EXPECT_EQ(error("list_folder", {{"path", (dir / "a.quillary").string()}}), "Not a directory");
}

TEST_F(StoreTest, CreateSubfolder) {
  link(work);
  EXPECT_EQ(ok("create_subfolder", {{"dirPath", work.string()}, {"name", " Drafts "}}), (work / "Drafts").string());
  EXPECT_TRUE(fs::is_directory(work / "Drafts"));
  EXPECT_EQ(error("create_subfolder", {{"dirPath", work.string()}, {"name", "Drafts"}}), "同名目录已存在");
  // Separators of both kinds and ".." are refused, since such a name could place the folder
  // somewhere other than directly under dirPath.
  for (const char* bad : {"", "  ", "a/b", "a\\b", ".."})
    EXPECT_EQ(error("create_subfolder", {{"dirPath", work.string()}, {"name", bad}}), "文件夹名称无效") << bad;
  fs::create_directories(home.root / "elsewhere");
  // This folder exists and the name is fine; what is missing is a link that covers it.
  EXPECT_EQ(error("create_subfolder", {{"dirPath", (home.root / "elsewhere").string()}, {"name", "x"}}), "目录未挂载或无效");
}

TEST_F(StoreTest, SearchCapOrderAndLinks) {
  // 80 drawings, 10 per level, each level one folder deeper.
  fs::path level = work / "big";
  for (int depth = 0; depth < 8; ++depth) {
    for (int i = 0; i < 10; ++i) write_file(level / ("d" + std::to_string(i) + ".quillary"), "x");
    level /= "next";
  }
  link(work / "big");
  const json found = ok("find_drawings", {{"id", "default"}, {"query", ""}});
  // The cap works out at 50: five levels of ten drawings, while the 30 in the three deepest
  // folders are left out.
  ASSERT_EQ(found.size(), kSearchCap);
  // Breadth first: the first ten come from the top folder, the last ten from the fifth level.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(fs::path(found[i].get<std::string>()).parent_path(), work / "big");
    EXPECT_EQ(fs::path(found[40 + i].get<std::string>()).parent_path(), work / "big/next/next/next/next");
  }

  const fs::path small = home.root / "small";
  for (const char* name : {"z.quillary", "b/a.quillary", "a.JSON", "b/c/Q.sketchloom", "skip.txt", ".h.quillary"})
    write_file(small / name, "x");
  // The link leads to the big tree. If the search followed it, those drawings would appear in the
  // exact lists below.
  fs::create_directory_symlink(work / "big", small / "link");
  ASSERT_TRUE(create_project(app.files, "Small"));
  const std::string small_id = json(to_json(*list_projects()))[1]["id"];
  ASSERT_TRUE(link_folder(app.files, small_id, small.string()));
  // The answer is sorted by path, not by depth: z.quillary in the top folder comes after
  // b/c/Q.sketchloom. In the big tree both orders agree, because "d0" sorts before "next".
  EXPECT_EQ(ok("find_drawings", {{"id", small_id}, {"query", ""}}),
            json::array({(small / "a.JSON").string(), (small / "b/a.quillary").string(), (small / "b/c/Q.sketchloom").string(),
                         (small / "z.quillary").string()}));
  // The query is trimmed and matched without regard to case, so "  Q.S " finds Q.sketchloom. The
  // id "*" below searches across projects.
  EXPECT_EQ(ok("find_drawings", {{"id", small_id}, {"query", "  Q.S "}}), json::array({(small / "b/c/Q.sketchloom").string()}));
  EXPECT_EQ(ok("find_drawings", {{"id", "*"}, {"query", "Q.SKETCH"}}), json::array({(small / "b/c/Q.sketchloom").string()}));
  EXPECT_EQ(error("find_drawings", {{"id", "nope"}, {"query", ""}}), "项目不存在");
}

TEST_F(StoreTest, RevealNeedsGrantOrLink) {
  write_file(work / "a.quillary", "x");
  EXPECT_EQ(error("reveal_file", {{"path", (work / "a.quillary").string()}}), "路径未授权");
  // Neither file is granted, but the missing one is reported as missing: existence is checked
  // before access.
  EXPECT_EQ(error("reveal_file", {{"path", (work / "none.quillary").string()}}), "No such file or directory");
}

// Page commands (on the task runtime) and automation tools (on bridge threads) change the project
// list at the same time: every project created and every folder linked is kept.
TEST_F(StoreTest, ConcurrentProjectWritersLoseNothing) {
  constexpr int kThreads = 4, kEach = 10, kPage = 20;
  std::vector<std::thread> tools;
  for (int t = 0; t < kThreads; ++t) {
    const fs::path folder = work / ("t" + std::to_string(t));
    fs::create_directories(folder);
    // t and folder are captured by value because both change or end with the loop pass while the
    // thread is still running.
    tools.emplace_back([&, t, folder] {
      for (int i = 0; i < kEach; ++i) {
        const std::string name = "tool-" + std::to_string(t) + "-" + std::to_string(i);
        auto created = execute_tool(app, "workspace_create", {{"name", name}, {"switch_to", false}});
        EXPECT_TRUE(created) << created.error();
      }
      EXPECT_TRUE(link_folder(app.files, "default", folder.string()));
    });
  }
  int answered = 0;
  for (int i = 0; i < kPage; ++i) {
    app.invoke("main", "workspace", {{"action", "create"}, {"id", ""}, {"value", "page-" + std::to_string(i)}},
               [&](Reply reply) {
                 EXPECT_TRUE(reply) << reply.error();
                 ++answered;
               });
  }
  // The page's replies arrive while the host is being run, so this has to pump until all 20 are
  // in. The limit turns a lost reply into a failure instead of a hang.
  EXPECT_TRUE(host.run_until([&] { return answered == kPage; }, std::chrono::seconds(60)));
  // Joining comes before the list is read, so the last tool writes are in it, and before the
  // vector goes away, as destroying a joinable thread ends the program.
  for (auto& thread : tools) thread.join();

  auto list = list_projects();
  ASSERT_TRUE(list) << list.error();
  std::set<std::string> names;
  for (const auto& project : *list) names.insert(project.name);
  // The names are all different, so the set holds the default project, 4 x 10 from the tools and
  // 20 from the page: 61. A writer saving over a stale list would leave fewer.
  EXPECT_EQ(names.size(), 1u + kThreads * kEach + kPage);
  for (int i = 0; i < kPage; ++i) EXPECT_TRUE(names.contains("page-" + std::to_string(i)));
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEach; ++i) EXPECT_TRUE(names.contains("tool-" + std::to_string(t) + "-" + std::to_string(i)));
  // Each thread linked its own folder to the default project, giving four roots.
  EXPECT_EQ(list->front().roots.size(), static_cast<std::size_t>(kThreads));
}

TEST_F(StoreTest, RevealSaysSoWhenNeitherFileManagerNorFolderHandlerIsThere) {
  // No session bus to ask a file manager, and no application that opens folders.
  const std::string nothing = (work / "nothing").string();
  const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + nothing), home("XDG_DATA_HOME", nothing),
      dirs("XDG_DATA_DIRS", nothing);
  write_file(work / "a.quillary", "x");
  // The grant gets the command past the access check, so that the failure comes from the attempt
  // to show the folder.
  app.files.grant_all({fs::canonical(work / "a.quillary").string()});
  const std::string reason = error("reveal_file", {{"path", (work / "a.quillary").string()}});
  EXPECT_FALSE(reason.empty());
  // The wording depends on the system, so only the access message is ruled out.
  EXPECT_NE(reason, "路径未授权");
}

}  // namespace
}  // namespace quillary::testing
