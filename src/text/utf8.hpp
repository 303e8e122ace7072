#pragma once
#include <cstddef>
#include <string_view>

namespace quillary {

// True when `text` is valid UTF-8; NUL bytes count as valid characters.
bool valid_utf8(std::string_view text);

// Checks UTF-8 that arrives in pieces (a character may be split between two), so a file can be
// checked piece by piece while each piece is still in the cache.
class Utf8Pieces {
 public:
  enum class Nul { Allowed, Refused };
  explicit Utf8Pieces(Nul nul = Nul::Allowed) : refuse_nul_(nul == Nul::Refused) {}
  // False once anything seen so far is not valid.
  bool feed(std::string_view piece);
  // False when the text was not valid or ends inside a character.
  bool finish() const { return ok_ && carried_ == 0; }

 private:
  bool check(std::string_view text);
  bool refuse_nul_;
  bool ok_ = true;
  char carry_[4]{};
  std::size_t carried_ = 0;
};

}  // namespace quillary
