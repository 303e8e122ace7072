/*
 * Builds the options of the settings window from an appearance and a language, either given or
 * read from the stored settings, and defines the command that has the application open it. The
 * settings are read again on each call without arguments, so a later opening picks up saved
 * changes.
 */
#include "settings/settings_window.hpp"

#include "main/app.hpp"
#include "main/menu.hpp"
#include "main/menu_labels.hpp"
#include "settings/app_settings.hpp"

namespace quillary {

WindowOptions settings_window_options(std::string_view appearance, std::string_view language) {
  const bool dark = appearance == "dark";
  // The fixed title is used only when the label lookup yields nothing.
  const std::string title(menu_label(language, "settings.winTitle").value_or("Quillary 设置"));
  return {.label = "settings", .page = "settings.html", .title = title, .width = 600, .height = 500,
          .background = dark ? Rgba{28, 28, 30, 255} : Rgba{246, 246, 244, 255}};
}

// An unreadable settings file counts as the defaults.
WindowOptions settings_window_options() {
  const AppSettings settings = load_settings().value_or(AppSettings{});
  return settings_window_options(settings.appearance, menu_language(settings.language, locale_languages()));
}

void register_settings_window_commands(App& app) {
  app.commands.define("open_settings", [](const Call& call) -> Result {
    if (auto opened = call.app.open_settings_window(); !opened) return std::unexpected(opened.error());
    return nullptr;
  });
}

}  // namespace quillary
