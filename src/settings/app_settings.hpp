#pragma once
// The user's preferences: one record in "settings.json" in the application data directory,
// read afresh every time, corrected on every save.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillary {

class App;

struct AppSettings {
  std::string launch_mode = "launcher";
  std::string appearance = "light";
  std::string chrome_theme = "dark";
  std::string language = "auto";
  std::string default_background = "paper";
  bool show_rulers = false;
  std::uint32_t default_stroke_width = 5;
  bool auto_save = true;
  std::string launcher_view = "cards";
  std::uint32_t max_open_tabs = 20;

  bool operator==(const AppSettings&) const = default;
};

// Keys in the order of the settings file.
nlohmann::ordered_json to_json(const AppSettings& settings);
// "language" and "chromeTheme" may be missing; every other key is required; unknown keys are ignored.
std::expected<AppSettings, std::string> settings_from_json(const nlohmann::json& object);

// One of the nine paper names; anything else is "paper".
std::string available_background(std::string_view name);
// Every value brought into its allowed range or set.
AppSettings corrected(AppSettings settings);

std::expected<AppSettings, std::string> load_settings();
// The interface language of the native chrome ("en", "ar", …) under the saved settings.
std::string interface_language();
// The native chrome follows the settings: light or dark menus and dialogs, the menu bar's language.
void apply_to_chrome(App& app, const AppSettings& settings);
// Corrects, writes safely and, only after a successful write, sends "settings-changed" to
// "main", "settings" and "audience".
std::expected<AppSettings, std::string> save_settings(App& app, const AppSettings& settings);

void register_settings_commands(App& app);

}  // namespace quillary
