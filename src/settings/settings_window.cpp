#include "settings/settings_window.hpp"

#include "main/app.hpp"
#include "settings/app_settings.hpp"

namespace quillary {

WindowOptions settings_window_options(std::string_view appearance) {
  const bool dark = appearance == "dark";
  return {.label = "settings", .page = "settings.html", .title = "Quillary 设置", .width = 600, .height = 500,
          .background = dark ? Rgba{28, 28, 30, 255} : Rgba{246, 246, 244, 255}};
}

// An unreadable settings file counts as light.
std::string settings_appearance(App&) {
  auto settings = load_settings();
  return settings && settings->appearance == "dark" ? "dark" : "light";
}

void register_settings_window_commands(App& app) {
  app.commands.define("open_settings", [](const Call& call) -> Result {
    if (auto opened = call.app.open_settings_window(); !opened) return std::unexpected(opened.error());
    return nullptr;
  });
}

}  // namespace quillary
