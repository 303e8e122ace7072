#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "main/window_options.hpp"

namespace quillary {

class App;

// The settings window, coloured for the stored appearance so it never flashes the wrong colour.
WindowOptions settings_window_options(std::string_view appearance);
std::string settings_appearance(App& app);

void register_settings_window_commands(App& app);

}  // namespace quillary
