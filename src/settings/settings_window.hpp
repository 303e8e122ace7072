#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "main/window_options.hpp"

namespace quillary {

class App;

// The settings window, coloured for the stored appearance so it never flashes the wrong colour,
// and titled in the interface language the menus speak (the page keeps the title after that).
WindowOptions settings_window_options(std::string_view appearance, std::string_view language);
// The same for the stored settings.
WindowOptions settings_window_options();

void register_settings_window_commands(App& app);

}  // namespace quillary
