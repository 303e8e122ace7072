// Shortcuts on layouts without Latin letters: a key stands for the letter a US layout has there.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "main/latin_key.hpp"

namespace quillary {
namespace {

TEST(LatinKey, UsLayoutLettersByKeycode) {
  const std::vector<std::pair<std::uint32_t, std::optional<char>>> cases{
      {24, 'q'}, {25, 'w'}, {33, 'p'}, {34, std::nullopt},  // top row and the bracket after it
      {38, 'a'}, {39, 's'}, {46, 'l'}, {47, std::nullopt},  // home row and the semicolon after it
      {52, 'z'}, {57, 'n'}, {59, ','}, {60, '.'}, {61, std::nullopt},
      {23, std::nullopt}, {0, std::nullopt}, {65, std::nullopt},  // Tab, nothing, Space
  };
  for (const auto& [keycode, expected] : cases) EXPECT_EQ(us_layout_character(keycode), expected) << keycode;
}

}  // namespace
}  // namespace quillary
