#include "text/utf8.hpp"

#include <boost/locale/utf.hpp>

namespace quillary {

// Boost.Locale's header-only decoder: strict (no overlong forms, surrogates or code points past
// U+10FFFF) and free of GLib, which the proxy would otherwise load at start-up for this alone.
bool valid_utf8(std::string_view text) {
  using traits = boost::locale::utf::utf_traits<char>;
  for (auto it = text.begin(); it != text.end();) {
    const auto code = traits::decode(it, text.end());
    if (code == boost::locale::utf::illegal || code == boost::locale::utf::incomplete) return false;
  }
  return true;
}

}  // namespace quillary
