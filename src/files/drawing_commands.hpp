#pragma once

namespace quillary {

class App;

// "open_file", "save_file", "save_file_to_path", "rename_drawing", "create_drawing_in_folder", "recovery",
// "recovery_drafts".
void register_drawing_commands(App& app);

}  // namespace quillary
