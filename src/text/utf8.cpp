#include "text/utf8.hpp"

#include <boost/locale/utf.hpp>
#include <cstdint>
#include <cstring>

namespace quillary {

// Boost.Locale's header-only decoder: strict (no overlong forms, surrogates or code points past
// U+10FFFF) and free of GLib, which the proxy would otherwise load at start-up for this alone.
// Drawings and messages are mostly ASCII, so runs of it are skipped eight bytes at a time.
bool valid_utf8(std::string_view text) {
  using traits = boost::locale::utf::utf_traits<char>;
  for (auto it = text.begin(); it != text.end();) {
    if (text.end() - it >= 8) {
      std::uint64_t word;
      std::memcpy(&word, &*it, 8);
      if (!(word & 0x8080808080808080ull)) {
        it += 8;
        continue;
      }
    }
    const auto code = traits::decode(it, text.end());
    if (code == boost::locale::utf::illegal || code == boost::locale::utf::incomplete) return false;
  }
  return true;
}

}  // namespace quillary
