/*
 * Walks UTF-8 text one code point at a time to trim or cut it. The results are views into the
 * caller's text, which must outlive them.
 */
#include "present/comment_text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quillary {

namespace {

constexpr std::array<char32_t, 25> kWhiteSpace{
    0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
    0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};

std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;  // stray byte: count it as one
}

// The bytes E3 80 80 give 0x3 shifted by 12, which is 0x3000, a listed space. The caller ensures
// that `length` stays within the text.
char32_t decode(std::string_view text, std::size_t at, std::size_t length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  switch (length) {
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    case 4: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    default: return byte(0);
  }
}

bool is_space(char32_t c) { return std::ranges::find(kWhiteSpace, c) != kWhiteSpace.end(); }

}  // namespace

// One forward pass: `end` moves with each non-space character, so inner spaces survive. " a b "
// gives begin 1 and end 4, hence "a b".
std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0, end = 0;  // end: just past the last non-space character
  bool seen = false;
  for (std::size_t at = 0; at < text.size();) {
    // Clamped because a lead byte may promise more bytes than are left; viewer ids from request
    // headers also come through here.
    const std::size_t length = std::min(sequence_length(static_cast<unsigned char>(text[at])), text.size() - at);
    if (!is_space(decode(text, at, length))) {
      if (!seen) begin = at;
      seen = true;
      end = at + length;
    }
    at += length;
  }
  return seen ? text.substr(begin, end - begin) : std::string_view{};
}

// Two characters of "é1x" take 2 + 1 = 3 bytes.
std::string_view first_chars(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < text.size(); ++n)
    at += std::min(sequence_length(static_cast<unsigned char>(text[at])), text.size() - at);
  return text.substr(0, at);
}

}  // namespace quillary
