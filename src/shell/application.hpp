#pragma once

namespace quillary::shell {

// Builds the GTK application, opens the main window and runs the loop. Returns the exit status.
int run_application(int argc, char** argv);

}  // namespace quillary::shell
