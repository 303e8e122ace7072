#pragma once
// The windowed application lives in a module (GTK, WebKit and the shell) that the executable loads
// only when it is not a protocol proxy: the proxy then starts without those libraries.

#include <expected>
#include <filesystem>
#include <string>

namespace quillary {

// Name of the module (in the executable's folder in a build tree, in <prefix>/<libdir>/quillary
// when installed) and of its entry point.
inline constexpr const char* kStudioModule = "quillary-studio.so";
inline constexpr const char* kStudioEntry = "quillary_run_studio";

// The module's absolute path, found from the link to the running program (/proc/self/exe); an
// error when that link cannot be read, never a path relative to the current folder.
std::expected<std::filesystem::path, std::string> studio_module_path(const std::filesystem::path& executable_link);

// Loads the module and runs the application. A module that cannot be loaded is a start-up
// failure: "Quillary startup" and the reason on standard error, and a failure status.
int run_studio(int argc, char** argv);

}  // namespace quillary
