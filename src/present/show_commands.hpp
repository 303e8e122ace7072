#pragma once

namespace quillary {

class App;

// The show commands: displays, start_show, stop_show, show_stats, post_host_comment,
// audience_ready, publish_audience_update.
void register_show_commands(App& app);

}  // namespace quillary
