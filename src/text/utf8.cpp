#include "text/utf8.hpp"

#include <algorithm>
#include <boost/locale/utf.hpp>
#include <cstdint>
#include <cstring>

namespace quillary {

namespace {

using traits = boost::locale::utf::utf_traits<char>;
constexpr std::uint64_t kHigh = 0x8080808080808080ull, kOnes = 0x0101010101010101ull;

std::uint64_t word_at(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}

// Bytes of 8 that need a closer look: any byte at or above 0x80, and with `nul` a zero byte too
// (subtracting one from a zero byte borrows and sets its top bit).
std::uint64_t unusual(std::uint64_t word, bool nul) { return (nul ? word | (word - kOnes) : word) & kHigh; }

}  // namespace

// Boost.Locale's header-only decoder: strict (no overlong forms, surrogates or code points past
// U+10FFFF) and free of GLib, which the proxy would otherwise load at start-up for this alone.
bool valid_utf8(std::string_view text) {
  Utf8Pieces check;
  return check.feed(text) && check.finish();
}

bool Utf8Pieces::feed(std::string_view piece) {
  if (!ok_) return false;
  if (carried_) {
    // The rest of a character split by the previous piece.
    const auto lead = static_cast<unsigned char>(carry_[0]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const std::size_t take = std::min(length - carried_, piece.size());
    std::memcpy(carry_ + carried_, piece.data(), take);
    carried_ += take;
    piece.remove_prefix(take);
    if (carried_ < length) return true;
    const std::string_view whole(carry_, carried_);
    carried_ = 0;
    if (!check(whole) || carried_) return ok_ = false;
  }
  return ok_ = check(piece);
}

// Drawings and messages are mostly ASCII, so runs of it are skipped 32 bytes at a time.
bool Utf8Pieces::check(std::string_view text) {
  const char* it = text.data();
  const char* const end = it + text.size();
  while (it != end) {
    if (end - it >= 32) {
      const std::uint64_t any = unusual(word_at(it), refuse_nul_) | unusual(word_at(it + 8), refuse_nul_) |
                                unusual(word_at(it + 16), refuse_nul_) | unusual(word_at(it + 24), refuse_nul_);
      if (!any) {
        it += 32;
        continue;
      }
    }
    const char* start = it;
    const auto code = traits::decode(it, end);
    if (code == boost::locale::utf::incomplete) {
      // Possibly a character the next piece completes: at most three bytes wait for it.
      carried_ = static_cast<std::size_t>(end - start);
      std::memcpy(carry_, start, carried_);
      return true;
    }
    if (code == boost::locale::utf::illegal || (refuse_nul_ && code == 0)) return false;
  }
  return true;
}

}  // namespace quillary
