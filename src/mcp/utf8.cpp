#include "mcp/utf8.hpp"

#include <glib.h>

namespace quillary {

bool valid_utf8(std::string_view text) {
  // GLib rejects NUL inside a sized buffer, so check the pieces between them.
  for (std::size_t start = 0;;) {
    const auto nul = text.find('\0', start);
    const auto piece = text.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start);
    if (!g_utf8_validate(piece.data(), static_cast<gssize>(piece.size()), nullptr)) return false;
    if (nul == std::string_view::npos) return true;
    start = nul + 1;
  }
}

}  // namespace quillary
