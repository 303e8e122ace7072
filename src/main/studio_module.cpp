#include "main/studio_module.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace quillary {

namespace fs = std::filesystem;

std::expected<fs::path, std::string> studio_module_path(const fs::path& executable_link) {
  std::error_code ec;
  const fs::path executable = fs::read_symlink(executable_link, ec);
  // Without its own absolute location the program would load whatever a relative path finds.
  if (ec) return std::unexpected("cannot locate the program: " + ec.message());
  if (!executable.is_absolute()) return std::unexpected("cannot locate the program: " + executable.string());
  const fs::path folder = executable.parent_path();
  if (fs::exists(folder / kStudioModule, ec)) return folder / kStudioModule;
  return folder.parent_path() / QUILLARY_MODULE_DIR / kStudioModule;
}

int run_studio(int argc, char** argv) {
  const auto path = studio_module_path("/proc/self/exe");
  if (!path) {
    std::fprintf(stderr, "Quillary startup: %s\n", path.error().c_str());
    return EXIT_FAILURE;
  }
  void* module = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  auto* entry = module ? reinterpret_cast<int (*)(int, char**)>(dlsym(module, kStudioEntry)) : nullptr;
  if (!entry) {
    std::fprintf(stderr, "Quillary startup: %s\n", dlerror());
    return EXIT_FAILURE;
  }
  // The module stays loaded until the process ends: GTK and WebKit keep threads and handlers.
  return entry(argc, argv);
}

}  // namespace quillary
