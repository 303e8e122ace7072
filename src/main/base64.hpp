#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace quillary {

// Standard Base64 (RFC 4648 alphabet, with padding).
std::string base64_encode(std::string_view bytes);

// Strict decoding: no line breaks, no data-URL prefix, padding only at the end. A failure names
// the first offending byte and its offset, e.g. "Invalid symbol 45, offset 3."
std::expected<std::string, std::string> base64_decode(std::string_view text);

}  // namespace quillary
