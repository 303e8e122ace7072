#pragma once
#include <cerrno>
#include <string>
#include <system_error>

namespace quillary {

// The system's own text for an error number (what every unexplained file failure reports).
inline std::string errno_message(int error = errno) { return std::generic_category().message(error); }

}  // namespace quillary
