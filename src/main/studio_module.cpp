#include "main/studio_module.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace quillary {

namespace fs = std::filesystem;

namespace {

// Beside the executable in a build tree, else where the install rules put it. Always an absolute
// path: a run path would also send the loader through relative folders such as the current one.
fs::path studio_module_path() {
  std::error_code ec;
  const fs::path folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
  if (fs::exists(folder / kStudioModule, ec)) return folder / kStudioModule;
  return folder.parent_path() / QUILLARY_MODULE_DIR / kStudioModule;
}

}  // namespace

int run_studio(int argc, char** argv) {
  void* module = dlopen(studio_module_path().c_str(), RTLD_NOW | RTLD_LOCAL);
  auto* entry = module ? reinterpret_cast<int (*)(int, char**)>(dlsym(module, kStudioEntry)) : nullptr;
  if (!entry) {
    std::fprintf(stderr, "Quillary startup: %s\n", dlerror());
    return EXIT_FAILURE;
  }
  // The module stays loaded until the process ends: GTK and WebKit keep threads and handlers.
  return entry(argc, argv);
}

}  // namespace quillary
