// The one symbol the windowed application's module exports; the executable looks it up by name.
#include "main/studio_module.hpp"
#include "shell/application.hpp"

extern "C" __attribute__((visibility("default"))) int quillary_run_studio(int argc, char** argv) {
  return quillary::shell::run_application(argc, argv);
}
