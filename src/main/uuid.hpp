#pragma once
#include <string>

namespace quillary {

// A random (version 4) UUID in its usual lower-case text form.
std::string new_uuid();

}  // namespace quillary
