#pragma once

namespace quillary {

class App;

// "save_export": writes an exported picture, document or page where the user chooses.
void register_export_commands(App& app);

}  // namespace quillary
