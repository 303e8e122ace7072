#include "mcp/proxy.hpp"

#include <cstdio>

namespace quillary {

int run_stdio_proxy() {
  char buffer[4096];
  while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
  }
  return 0;
}

}  // namespace quillary
