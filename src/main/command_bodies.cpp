#include "main/command_bodies.hpp"

#include "main/app.hpp"
#include "present/show_commands.hpp"
#include "settings/settings_window.hpp"

namespace quillary {

void register_command_bodies(App& app) {
  register_settings_window_commands(app);
  register_show_commands(app);
}

}  // namespace quillary
