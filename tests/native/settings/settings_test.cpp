/*
 * Saves, loads and shows the settings through an App whose host is a fake and whose home folder is
 * temporary. Most tests send a command as a page would, naming the calling window, then check the
 * reply, the file on disk and what the fake host recorded. Others save directly when only the
 * effect on the host or a later window matters.
 */
#include <gtest/gtest.h>

#include "settings/app_settings.hpp"
#include "settings/settings_window.hpp"
#include "support/invoke.hpp"
#include "support/temp_home.hpp"

namespace quillary::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class SettingsTest : public ::testing::Test {
 protected:
  // The order counts: members are built from the top and destroyed from the bottom, so the app
  // starts after its home and host exist and goes before them.
  TempHome home;
  FakeHost host;
  App app{host};

  Reply call(const std::string& name, json args = json::object(), const std::string& window = "main") {
    return invoke_and_wait(app, host, window, name, std::move(args));
  }
  // Saves the defaults with one value replaced and returns that value as the reply gives it back.
  // The record has to be complete, because a save with required fields missing is refused. On
  // failure the result is null, so the caller's comparison fails as well.
  json saved_with(const std::string& key, const json& value) {
    json record = to_json(AppSettings{});
    record[key] = value;
    auto reply = call("save_settings", {{"settings", record}}, "settings");
    EXPECT_TRUE(reply) << (reply ? "" : reply.error());
    return reply ? json::parse(*reply)[key] : json();
  }
};

TEST_F(SettingsTest, SavedValuesAreCorrected) {
  // Each row is a key, the value sent and the value kept. Numbers move to the nearest bound, so a
  // stroke width of 500 becomes 80 and 0 becomes 1. A word not on the list falls back to a fixed
  // choice, and case matters: EN is not en and turns into auto.
  const std::vector<std::tuple<std::string, json, json>> cases{
      {"defaultStrokeWidth", 0, 1},        {"defaultStrokeWidth", 500, 80},     {"defaultStrokeWidth", 33, 33},
      {"maxOpenTabs", 0, 1},               {"maxOpenTabs", 101, 100},           {"language", "pt", "auto"},
      {"language", "EN", "auto"},          {"language", "ar", "ar"},            {"launchMode", "Blank", "launcher"},
      {"launchMode", "blank", "blank"},    {"appearance", "DARK", "light"},     {"appearance", "dark", "dark"},
      {"chromeTheme", "light", "light"},   {"chromeTheme", "dim", "dark"},      {"launcherView", "list", "list"},
      {"launcherView", "grid", "cards"},   {"defaultBackground", "neon", "paper"}, {"defaultBackground", "slate", "slate"},
      {"defaultBackground", "blueprint", "blueprint"}, {"defaultBackground", "engineering", "engineering"},
      {"showRulers", true, true},          {"autoSave", false, false},
  };
  for (const auto& [key, given, stored] : cases) EXPECT_EQ(saved_with(key, given), stored) << key << " = " << given;
}

TEST_F(SettingsTest, FileIsPrettyInTableOrderAndBroadcastInOrder) {
  auto reply = call("save_settings", {{"settings", to_json(AppSettings{})}}, "settings");
  ASSERT_TRUE(reply);
  const std::string file = read_file(home.data_dir / "settings.json");
  // Compared as text, because parsed objects would be equal whatever their key order or spacing.
  EXPECT_EQ(file,
            "{\n  \"launchMode\": \"launcher\",\n  \"appearance\": \"light\",\n  \"chromeTheme\": \"dark\",\n"
            "  \"language\": \"auto\",\n  \"defaultBackground\": \"paper\",\n  \"showRulers\": false,\n"
            "  \"defaultStrokeWidth\": 5,\n  \"autoSave\": true,\n  \"launcherView\": \"cards\",\n  \"maxOpenTabs\": 20\n}");
  std::vector<std::string> order;
  for (const auto& sent : host.sent()) {
    EXPECT_EQ(sent.event, "settings-changed");
    EXPECT_EQ(sent.payload, json::parse(file));
    order.push_back(sent.window);
  }
  // The window that saved is told as well, in its place between the other two.
  EXPECT_EQ(order, (std::vector<std::string>{"main", "settings", "audience"}));
}

// Each save must reach the host, so the test goes to dark and back; a host told only once would
// stay dark.
TEST_F(SettingsTest, NativeChromeFollowsTheSavedAppearance) {
  AppSettings settings;
  settings.appearance = "dark";
  ASSERT_TRUE(save_settings(app, settings));
  EXPECT_EQ(host.dark_chrome, true);
  settings.appearance = "light";
  ASSERT_TRUE(save_settings(app, settings));
  EXPECT_EQ(host.dark_chrome, false);
}

TEST_F(SettingsTest, MenuBarFollowsTheSavedLanguage) {
  AppSettings settings;
  settings.language = "ar";
  ASSERT_TRUE(save_settings(app, settings));
  EXPECT_EQ(host.menu_language, "ar");
  settings.language = "en";
  ASSERT_TRUE(save_settings(app, settings));
  EXPECT_EQ(host.menu_language, "en");
}

TEST_F(SettingsTest, FailedWriteSendsNothingAndKeepsTheFile) {
  // A folder with something in it stands where the file belongs, so the new file cannot be moved
  // into place.
  fs::create_directories(home.data_dir / "settings.json" / "blocker");
  auto reply = call("save_settings", {{"settings", to_json(AppSettings{})}});
  ASSERT_FALSE(reply);
  EXPECT_TRUE(reply.error().starts_with("failed to persist temporary file: ")) << reply.error();
  // Events, window chrome and menu language change only after the write succeeds, so the interface
  // cannot show settings that were not stored.
  EXPECT_TRUE(host.sent().empty());
  EXPECT_FALSE(host.dark_chrome.has_value());
  EXPECT_TRUE(host.menu_language.empty());
  EXPECT_TRUE(fs::is_directory(home.data_dir / "settings.json" / "blocker"));
}

TEST_F(SettingsTest, TolerantLoading) {
  auto got = call("get_settings", json::object(), "audience");
  ASSERT_TRUE(got);
  EXPECT_EQ(json::parse(*got), to_json(AppSettings{}));
  EXPECT_FALSE(fs::exists(home.data_dir / "settings.json"));  // defaults are not written

  json record = to_json(AppSettings{});
  // Language and chrome theme may be missing and take their defaults. An unknown background is
  // replaced on loading too, while an unknown key is dropped.
  record.erase("language");
  record.erase("chromeTheme");
  record["defaultBackground"] = "neon";
  record["defaultStrokeWidth"] = 500;  // corrected only on the next save
  record["unknown"] = 1;
  write_file(home.data_dir / "settings.json", record.dump());
  got = call("get_settings");
  ASSERT_TRUE(got);
  const json loaded = json::parse(*got);
  EXPECT_EQ(loaded["language"], "auto");
  EXPECT_EQ(loaded["chromeTheme"], "dark");
  EXPECT_EQ(loaded["defaultBackground"], "paper");
  EXPECT_EQ(loaded["defaultStrokeWidth"], 500);
  EXPECT_FALSE(loaded.contains("unknown"));

  // A missing autoSave is an error that names the field, not a default.
  record.erase("autoSave");
  write_file(home.data_dir / "settings.json", record.dump());
  got = call("get_settings");
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().find("autoSave"), std::string::npos) << got.error();
  write_file(home.data_dir / "settings.json", "{");
  EXPECT_FALSE(call("get_settings"));
  EXPECT_FALSE(call("save_settings", {{"settings", {{"appearance", "dark"}}}}));  // incomplete record
  // Language and chrome theme are absent here too, which loading accepts. The width is what
  // differs: 0 would be corrected to 1, but -3 is refused.
  EXPECT_FALSE(call("save_settings", {{"settings", json::parse(R"({"launchMode":"blank","appearance":"dark",
     "defaultBackground":"paper","showRulers":false,"defaultStrokeWidth":-3,"autoSave":true,"launcherView":"cards","maxOpenTabs":5})")}}));
}

TEST_F(SettingsTest, OneSettingsWindowColouredByAppearance) {
  // The settings window itself may not open settings; the error says that this window is only for
  // viewing.
  EXPECT_EQ(call("open_settings", json::object(), "settings").error(), "此窗口只支持观看");
  ASSERT_TRUE(call("open_settings"));
  EXPECT_EQ(host.windows.at("settings").background->r, 246);
  // The fake host keeps the first options for a label, so the window must be forgotten before a
  // new colour can show.
  host.windows.clear();

  AppSettings dark;
  dark.appearance = "dark";
  dark.language = "zh";
  ASSERT_TRUE(save_settings(app, dark));
  ASSERT_TRUE(call("open_settings"));
  // The menu leads to the same window: it is raised once, and no second one is created.
  app.on_menu("settings");
  const WindowOptions& spec = host.windows.at("settings");
  EXPECT_EQ(host.windows.size(), 1u);
  EXPECT_EQ(host.raised["settings"], 1);
  EXPECT_EQ(spec.title, "Quillary 设置");
  EXPECT_EQ(spec.page, "settings.html");
  EXPECT_EQ(std::tie(spec.width, spec.height), std::make_tuple(600, 500));
  EXPECT_EQ(std::make_tuple(spec.background->r, spec.background->g, spec.background->b, spec.background->a),
            std::make_tuple(28, 28, 30, 255));

  // The file is changed behind the app's back, so the light colour also shows that opening reads
  // it from disk again.
  write_file(home.data_dir / "settings.json", "not json");  // unreadable counts as light
  host.windows.clear();
  ASSERT_TRUE(call("open_settings"));
  EXPECT_EQ(host.windows.at("settings").background->r, 246);
}

TEST_F(SettingsTest, SettingsWindowTitledInTheInterfaceLanguage) {
  for (const auto& [language, title] : {std::pair{"en", "Quillary Settings"}, std::pair{"ar", "إعدادات Quillary"},
                                        std::pair{"ru", "Настройки Quillary"}, std::pair{"zh", "Quillary 设置"}}) {
    AppSettings settings;
    settings.language = language;
    ASSERT_TRUE(save_settings(app, settings));
    // Without this the second round would only raise the English window and find its old title.
    host.windows.clear();
    ASSERT_TRUE(call("open_settings"));
    EXPECT_EQ(host.windows.at("settings").title, title) << language;
  }
}

}  // namespace
}  // namespace quillary::testing
