/*
 * Converts the settings record to and from JSON and keeps it on disk. Loading goes from file bytes
 * through parsing to a type check of each known key, and repairs only the background name. Saving
 * corrects every restricted value, writes the file, then tells the windows and the native chrome.
 * Nothing is cached between calls. The field helpers report problems by throwing, and
 * settings_from_json() turns that into an error value, so callers see no exception from them.
 */
#include "settings/app_settings.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fmt/format.h>

#include "files/atomic_write.hpp"
#include "files/data_dir.hpp"
#include "files/drawing_io.hpp"
#include "files/system_error.hpp"
#include "main/app.hpp"
#include "main/menu.hpp"

namespace quillary {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 9> kPapers{"paper", "grid", "white", "linen", "kraft",
                                                   "slate", "blueprint", "watercolor", "engineering"};
constexpr std::array<std::string_view, 11> kLanguages{"auto", "zh", "en", "ru", "ja", "fr",
                                                      "de", "ko", "it", "es", "ar"};

// A missing key throws from at(), a wrong type from the check below; settings_from_json() catches
// both.
std::string text_field(const nlohmann::json& object, const char* key) {
  const auto& value = object.at(key);
  if (!value.is_string()) throw std::runtime_error(fmt::format("invalid type for `{}`: expected a string", key));
  return value.get<std::string>();
}

bool bool_field(const nlohmann::json& object, const char* key) {
  const auto& value = object.at(key);
  if (!value.is_boolean()) throw std::runtime_error(fmt::format("invalid type for `{}`: expected a boolean", key));
  return value.get<bool>();
}

std::uint32_t u32_field(const nlohmann::json& object, const char* key) {
  const auto& value = object.at(key);
  // The parser stores non-negative integers as unsigned, while values built from a signed integer
  // stay signed, so both forms are tested. 4294967295 passes; 4294967296, -1 and 5.0 are refused.
  const bool in_range = value.is_number_unsigned() ? value.get<std::uint64_t>() <= UINT32_MAX
                        : value.is_number_integer() && value.get<std::int64_t>() >= 0 && value.get<std::int64_t>() <= UINT32_MAX;
  if (!in_range)
    throw std::runtime_error(fmt::format("invalid value for `{}`: expected an unsigned 32-bit integer", key));
  return value.get<std::uint32_t>();
}

// The first choice is also the fallback: only an exact match gives the second, so "Dark" against
// "light" and "dark" yields "light".
std::string either(const std::string& value, std::string_view first, std::string_view second) {
  return std::string(value == second ? second : first);
}

std::expected<fs::path, std::string> settings_file() {
  auto dir = app_data_dir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / "settings.json";
}

}  // namespace

// These keys must stay the same as those read in settings_from_json(). Renaming a required one
// only here would make the next load of a saved file fail.
nlohmann::ordered_json to_json(const AppSettings& s) {
  return {{"launchMode", s.launch_mode},
          {"appearance", s.appearance},
          {"chromeTheme", s.chrome_theme},
          {"language", s.language},
          {"defaultBackground", s.default_background},
          {"showRulers", s.show_rulers},
          {"defaultStrokeWidth", s.default_stroke_width},
          {"autoSave", s.auto_save},
          {"launcherView", s.launcher_view},
          {"maxOpenTabs", s.max_open_tabs}};
}

std::expected<AppSettings, std::string> settings_from_json(const nlohmann::json& object) {
  try {
    if (!object.is_object()) throw std::runtime_error("invalid type: expected a settings object");
    // Starts from the member defaults, which is what an absent optional key keeps. An optional key
    // that is present must still be a string.
    AppSettings s;
    s.launch_mode = text_field(object, "launchMode");
    s.appearance = text_field(object, "appearance");
    if (object.contains("chromeTheme")) s.chrome_theme = text_field(object, "chromeTheme");
    if (object.contains("language")) s.language = text_field(object, "language");
    s.default_background = text_field(object, "defaultBackground");
    s.show_rulers = bool_field(object, "showRulers");
    s.default_stroke_width = u32_field(object, "defaultStrokeWidth");
    s.auto_save = bool_field(object, "autoSave");
    s.launcher_view = text_field(object, "launcherView");
    s.max_open_tabs = u32_field(object, "maxOpenTabs");
    return s;
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

// The comparison is exact, so "Grid" becomes "paper" too.
std::string available_background(std::string_view name) {
  return std::string(std::ranges::find(kPapers, name) != kPapers.end() ? name : "paper");
}

// Takes its own copy and can't fail: bad values are replaced, not reported. The boolean fields
// need no correction.
AppSettings corrected(AppSettings s) {
  s.launch_mode = either(s.launch_mode, "launcher", "blank");
  s.appearance = either(s.appearance, "light", "dark");
  s.chrome_theme = either(s.chrome_theme, "dark", "light");
  s.launcher_view = either(s.launcher_view, "cards", "list");
  if (std::ranges::find(kLanguages, s.language) == kLanguages.end()) s.language = "auto";
  s.default_background = available_background(s.default_background);
  // Out-of-range numbers move to the nearest bound: a stroke width of 0 becomes 1 and 200 becomes
  // 80, and 500 tabs become 100.
  s.default_stroke_width = std::clamp<std::uint32_t>(s.default_stroke_width, 1, 80);
  s.max_open_tabs = std::clamp<std::uint32_t>(s.max_open_tabs, 1, 100);
  return s;
}

std::expected<AppSettings, std::string> load_settings() {
  auto file = settings_file();
  if (!file) return std::unexpected(file.error());
  auto bytes = read_bytes(*file);
  if (!bytes) {
    // Defaults are returned only when there is no file yet; another read failure is passed on, so
    // it isn't mistaken for a first start.
    if (nothing_at(file->c_str())) return AppSettings{};
    return std::unexpected(bytes.error());
  }
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(*bytes);
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
  auto settings = settings_from_json(parsed);
  // Only the background is repaired on loading. A stroke width of 200 in the file is returned as
  // 200 until the next save clamps it.
  if (settings) settings->default_background = available_background(settings->default_background);
  return settings;
}

std::expected<AppSettings, std::string> save_settings(App& app, const AppSettings& given) {
  const AppSettings settings = corrected(given);
  auto file = settings_file();
  if (!file) return std::unexpected(file.error());
  // The same corrected record goes to the disk and to the windows, so both hold identical values.
  const auto record = to_json(settings);
  if (auto written = atomic_write(*file, record.dump(2)); !written) return std::unexpected(written.error());
  for (std::string_view window : {"main", "settings", "audience"}) app.host.emit(window, "settings-changed", record);
  apply_to_chrome(app, settings);
  // The caller gets what was stored, which may differ from what it passed in.
  return settings;
}

std::string interface_language() {
  const auto settings = load_settings();
  // Unreadable settings don't stop the menus from getting a language; they count as "auto".
  return menu_language(settings ? settings->language : "auto", locale_languages());
}

void apply_to_chrome(App& app, const AppSettings& settings) {
  // The native chrome follows the appearance, not the chrome theme; a value other than "dark"
  // means light.
  app.host.set_dark_chrome(settings.appearance == "dark");
  app.host.set_menu_language(menu_language(settings.language, locale_languages()));
}

void register_settings_commands(App& app) {
  app.commands.define("get_settings", [](const Call&) -> Result {
    auto settings = load_settings();
    if (!settings) return std::unexpected(settings.error());
    return to_json(*settings);
  });
  app.commands.define("save_settings", [](const Call& call) -> Result {
    // A record with a missing or mistyped key is refused before anything is written, while a
    // well-typed value outside its range is corrected and the save goes on.
    auto given = settings_from_json(call.args.value("settings"));
    if (!given) return std::unexpected(given.error());
    auto stored = save_settings(call.app, *given);
    if (!stored) return std::unexpected(stored.error());
    // Answers with the corrected record, so the page can show the values really in force.
    return to_json(*stored);
  });
}

}  // namespace quillary
