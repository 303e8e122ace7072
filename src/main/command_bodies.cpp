/*
 * Has each subsystem in turn add its command bodies to the app it is given. The bodies are looked
 * up by name when a command runs, so registration has to come before the first invocation.
 */
#include "main/command_bodies.hpp"

#include "main/app.hpp"
#include "export/export_commands.hpp"
#include "files/drawing_commands.hpp"
#include "files/incoming.hpp"
#include "files/workspace_commands.hpp"
#include "mcp/mcp_commands.hpp"
#include "present/show_commands.hpp"
#include "settings/app_settings.hpp"
#include "settings/settings_window.hpp"

namespace quillary {

void register_command_bodies(App& app) {
  register_workspace_commands(app);
  register_drawing_commands(app);
  register_incoming_commands(app);
  register_settings_commands(app);
  register_settings_window_commands(app);
  register_export_commands(app);
  register_show_commands(app);
  register_mcp_commands(app);
}

}  // namespace quillary
