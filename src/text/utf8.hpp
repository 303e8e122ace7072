#pragma once
#include <string_view>

namespace quillary {

// True when `text` is valid UTF-8; NUL bytes count as valid characters.
bool valid_utf8(std::string_view text);

}  // namespace quillary
