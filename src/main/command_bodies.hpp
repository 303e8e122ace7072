#pragma once

namespace quillary {

class App;

// Registers the body of every command of the table; each subsystem brings its own.
void register_command_bodies(App& app);

}  // namespace quillary
