// sketchloom-desktop: the Quillary application, or with "--mcp" its protocol proxy.
#include <span>

#include "main/proxy_mode.hpp"
#include "mcp/proxy.hpp"
#include "shell/application.hpp"

int main(int argc, char** argv) {
  if (quillary::wants_proxy_mode(std::span<const char* const>(argv, static_cast<std::size_t>(argc))))
    return quillary::run_stdio_proxy();
  return quillary::shell::run_application(argc, argv);
}
