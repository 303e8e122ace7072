// sketchloom-desktop: the Quillary application, or with "--mcp" its protocol proxy. The proxy
// needs nothing of the windowed application, whose module is loaded only outside proxy mode.
#include <span>

#include "main/proxy_mode.hpp"
#include "main/studio_module.hpp"
#include "mcp/proxy.hpp"

int main(int argc, char** argv) {
  if (quillary::wants_proxy_mode(std::span<const char* const>(argv, static_cast<std::size_t>(argc))))
    return quillary::run_stdio_proxy();
  return quillary::run_studio(argc, argv);
}
