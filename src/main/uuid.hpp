#pragma once
#include <string>

namespace quillary {

// A random (version 4) UUID in its usual lower-case text form, drawn from the operating system's
// CSPRNG: the bridge and show tokens are such UUIDs.
std::string new_uuid();

}  // namespace quillary
