#pragma once
// Trimming and cutting of comment texts, counted in characters (code points), not bytes.
// Input is valid UTF-8 (it comes from parsed JSON).
#include <cstddef>
#include <string_view>

namespace quillary {

// Removes Unicode white space from both ends.
std::string_view trim_white_space(std::string_view text);

// The first `count` characters of `text`.
std::string_view first_chars(std::string_view text, std::size_t count);

}  // namespace quillary
