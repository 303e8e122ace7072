#pragma once

namespace quillary {

// The "--mcp" mode: a protocol server on standard input and output. Returns the exit status.
int run_stdio_proxy();

}  // namespace quillary
