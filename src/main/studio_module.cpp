#include "main/studio_module.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace quillary {

int run_studio(int argc, char** argv) {
  void* module = dlopen(kStudioModule, RTLD_NOW | RTLD_LOCAL);
  auto* entry = module ? reinterpret_cast<int (*)(int, char**)>(dlsym(module, kStudioEntry)) : nullptr;
  if (!entry) {
    std::fprintf(stderr, "Quillary startup: %s\n", dlerror());
    return EXIT_FAILURE;
  }
  // The module stays loaded until the process ends: GTK and WebKit keep threads and handlers.
  return entry(argc, argv);
}

}  // namespace quillary
