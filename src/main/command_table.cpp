/*
 * Holds the fixed list of commands a page may call, one row each: name, arguments, permitted
 * windows and where the body runs. find_command searches it by name, check_window applies a row's
 * window rule, and decode_args walks its argument list in the order written here, which decides
 * the argument an error names first.
 */
#include "main/commands.hpp"

namespace quillary {

// Built on the first call and constant afterwards, so the pointers find_command gives into it stay
// good while the program runs.
const std::vector<CommandSpec>& command_table() {
  using enum ArgType;
  using WindowRule::Main, WindowRule::MainOrSettings, WindowRule::AudienceOnly;
  using enum Runs;
  // A third value of true in an argument makes it nullable, and a string after the run mode names
  // the body argument. In save_file, path may be null or left out, while stamp, text and name must
  // be strings and text is the body.
  static const std::vector<CommandSpec> table{
      {"workspace", {{"action", String}, {"id", String}, {"value", String}}, Main, Async},
      {"list_folder", {{"path", String}}, Main, Serial},
      {"create_subfolder", {{"dirPath", String}, {"name", String}}, Main, Sync},
      {"find_drawings", {{"id", String}, {"query", String}}, Main, Async},
      {"reveal_file", {{"path", String}}, Main, Async},
      {"open_file", {{"path", String, true}}, Main, Async},
      {"save_file", {{"path", String, true}, {"stamp", String}, {"text", String}, {"name", String}}, Main, Async, "text"},
      {"save_file_to_path", {{"path", String}, {"text", String}}, Main, Serial, "text"},
      {"rename_drawing", {{"path", String}, {"newName", String}}, Main, Sync},
      {"create_drawing_in_folder", {{"dirPath", String}, {"name", String}, {"background", String, true}}, Main, Sync},
      {"recovery", {{"id", String, true}, {"name", String, true}, {"text", String, true}}, Main, Serial, "text"},
      {"recovery_drafts", {}, Main, Serial},
      {"document_open_queue", {}, Main, Sync},
      {"dropped_image", {{"path", String}}, Main, Sync},
      {"get_settings", {}, WindowRule::Any, Sync},
      {"save_settings", {{"settings", Settings}}, WindowRule::Any, Sync},
      {"open_settings", {}, Main, Sync},
      {"save_export", {{"kind", ExportKind}, {"name", String}, {"data", String}}, Main, Async},
      {"displays", {}, Main, Sync},
      {"start_show", {{"network", Boolean}, {"screen", Integer, true}}, Main, Sync},
      {"stop_show", {}, Main, Sync},
      {"show_stats", {}, WindowRule::Any, Sync},
      {"audience_ready", {}, AudienceOnly, Sync},
      {"post_host_comment", {{"text", String}, {"danmaku", Boolean, true}}, Main, Sync},
      {"publish_audience_update", {{"id", String}, {"update", ArgType::Any}}, Main, Sync},
      {"relay_url", {}, Main, Sync},
      {"mcp_status", {}, MainOrSettings, Sync},
      {"mcp_reply", {{"id", String}, {"ok", Boolean}, {"result", ArgType::Any, true}, {"error", String, true}}, Main, Sync},
  };
  return table;
}

}  // namespace quillary
