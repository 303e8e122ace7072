// File dialogs open where the user last was for that kind of file, else in Documents (drawings) or
// Pictures (exports), and are titled in the interface language.
#include <gtest/gtest.h>

#include "main/file_dialogs.hpp"
#include "settings/app_settings.hpp"
#include "store_fixture.hpp"

namespace quillary::testing {

namespace fs = std::filesystem;

// The three constructor folders are Documents, Pictures and a last resort, here the home root.
// Each kind tries its last folder first, then its user folder, then the last resort, and the test
// removes folders one by one to walk down that chain.
TEST(FileDialogs, StartInTheLastFolderOfTheirKindElseTheUserFolder) {
  TempHome home;
  const fs::path documents = home.root / "Documents", pictures = home.root / "Pictures", trip = home.root / "trip";
  for (const auto& dir : {documents, pictures, trip}) fs::create_directories(dir);
  FileDialogs dialogs({documents.string(), pictures.string(), home.root.string()});

  EXPECT_EQ(dialogs.start(FileDialogKind::SaveDrawing, "en").folder, documents.string());
  EXPECT_EQ(dialogs.start(FileDialogKind::OpenDrawing, "en").folder, documents.string());
  EXPECT_EQ(dialogs.start(FileDialogKind::Export, "en").folder, pictures.string());

  // Drawings share their last folder; exports keep their own.
  dialogs.chosen(FileDialogKind::OpenDrawing, (trip / "plan.quillary").string());
  // plan.quillary is never written, so the remembered folder has to come from the path's parent
  // without needing the file itself. Linking a folder counts as a drawing dialog and starts there
  // too.
  EXPECT_EQ(dialogs.start(FileDialogKind::SaveDrawing, "en").folder, trip.string());
  EXPECT_EQ(dialogs.start(FileDialogKind::LinkFolder, "en").folder, trip.string());
  EXPECT_EQ(dialogs.start(FileDialogKind::Export, "en").folder, pictures.string());
  dialogs.chosen(FileDialogKind::Export, (trip / "plan.png").string());
  EXPECT_EQ(dialogs.start(FileDialogKind::Export, "en").folder, trip.string());

  // A last folder since removed is passed over; so is a user folder that does not exist.
  fs::remove_all(trip);
  // The remembered folder is checked when a dialog starts, not when it was chosen, so removing it
  // later still leads back to Documents.
  EXPECT_EQ(dialogs.start(FileDialogKind::SaveDrawing, "en").folder, documents.string());
  fs::remove_all(pictures);
  // By now both the last export folder and Pictures are gone, which leaves only the third folder.
  EXPECT_EQ(dialogs.start(FileDialogKind::Export, "en").folder, home.root.string());
  // An empty user folder counts as missing and must not be handed to a dialog as an empty path.
  FileDialogs without_user_folders({"", "", home.root.string()});
  EXPECT_EQ(without_user_folders.start(FileDialogKind::OpenDrawing, "en").folder, home.root.string());
}

TEST(FileDialogs, TitlesFollowTheInterfaceLanguage) {
  // No folders are given, because titles depend on just the kind and the language.
  FileDialogs dialogs({});
  const struct {
    FileDialogKind kind;
    const char* language;
    const char* title;
  } cases[] = {
      {FileDialogKind::SaveDrawing, "en", "Save Drawing"},   {FileDialogKind::OpenDrawing, "en", "Open Drawing"},
      {FileDialogKind::Export, "en", "Export"},              {FileDialogKind::LinkFolder, "en", "Link Folder"},
      {FileDialogKind::SaveDrawing, "zh", "保存画稿"},       {FileDialogKind::Export, "zh", "导出"},
      {FileDialogKind::SaveDrawing, "ar", "حفظ الرسم"},      {FileDialogKind::OpenDrawing, "de", "Zeichnung öffnen"},
      {FileDialogKind::SaveDrawing, "xx", "Save Drawing"},
  };
  // The last row uses a language code without titles of its own and expects the English one.
  for (const auto& c : cases) EXPECT_EQ(dialogs.start(c.kind, c.language).title, c.title) << c.language;
}

class FileDialogCommands : public StoreTest {};

TEST_F(FileDialogCommands, SaveOpenExportAndLinkAskInTheLanguageSetAndWhereTheUserWasLast) {
  AppSettings english;
  english.language = "en";
  ASSERT_TRUE(save_settings(app, english));
  const fs::path trip = work / "trip";
  fs::create_directories(trip);
  // Answers are used in order: the save gets a file in trip, the open is cancelled. A null path is
  // what makes both commands ask.
  host.choices = {(trip / "a.quillary").string(), std::nullopt};
  ok("save_file", {{"path", nullptr}, {"stamp", ""}, {"text", "{}"}, {"name", "a"}});
  ok("open_file", {{"path", nullptr}});

  AppSettings arabic;
  arabic.language = "ar";
  ASSERT_TRUE(save_settings(app, arabic));
  // A cancelled export is still an answer and not an error, otherwise ok() would fail the test.
  host.choices = {std::nullopt};
  ok("save_export", {{"kind", "svg"}, {"data", "<svg/>"}, {"name", "a"}});

  const auto shown = host.dialogs_opened();
  // Cancelled dialogs are counted as well: one save, one open, one export.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].title, "Save Drawing");
  EXPECT_EQ(shown[1].title, "Open Drawing");
  EXPECT_EQ(shown[1].folder, trip.string());
  EXPECT_EQ(shown[2].title, "تصدير");
  // The save moved the drawings' folder to trip, and that must not leak into exports.
  EXPECT_NE(shown[2].folder, trip.string());
}

}  // namespace quillary::testing
