#pragma once

namespace quillary {

class App;

// "workspace", "list_folder", "create_subfolder", "find_drawings", "reveal_file".
void register_workspace_commands(App& app);

}  // namespace quillary
