#pragma once
// Cutting user texts to a number of characters (code points, not bytes).
#include <string>
#include <string_view>

namespace quillary::relay {

// Trimmed of white space at both ends, then at most `characters` code points of valid UTF-8.
std::string clip_text(std::string_view text, std::size_t characters);
// Base64url characters only, 1 to `most` of them.
bool is_base64url(std::string_view text, std::size_t most);

}  // namespace quillary::relay
