/*
 * Trims and cuts user text without splitting a UTF-8 character, and checks the alphabet and length
 * of base64url strings without decoding them.
 */
#include "relay/text_limits.hpp"

namespace quillary::relay {

namespace {
bool space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

std::string clip_text(std::string_view text, std::size_t characters) {
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  std::size_t at = 0, count = 0;
  while (at < text.size() && count < characters) {
    const unsigned char lead = text[at];
    // The lead byte gives the width: 0xC3 >> 5 is 6, so two bytes. A continuation byte matches
    // nothing and yields 0, which ends the text there.
    const std::size_t width = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (width == 0 || at + width > text.size()) break;  // the socket layer only lets valid UTF-8 through
    at += width;
    count += 1;
  }
  return std::string(text.substr(0, at));
}

// Padding with `=` is refused.
bool is_base64url(std::string_view text, std::size_t most) {
  if (text.empty() || text.size() > most) return false;
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace quillary::relay
