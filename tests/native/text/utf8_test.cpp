#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/utf8.hpp"

namespace quillary::testing {
namespace {

// Runs of ASCII are skipped eight bytes at a time, so every case is also tried behind ASCII runs
// of each length around a word, where a bad byte must still be found.
TEST(Utf8, StrictAtEveryOffset) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"", true},
      {"plain", true},
      {std::string("nul \0 inside", 12), true},
      {"\xc3\xa9t\xc3\xa9", true},                  // é
      {"\xe7\x94\xbb\xe7\xa8\xbf", true},           // 画稿
      {"\xf0\x9f\x96\x8c", true},                   // U+1F58C
      {"\xff", false},                              // never a UTF-8 byte
      {"\x80", false},                              // continuation without a lead
      {"\xc0\xaf", false},                          // overlong "/"
      {"\xe0\x80\xaf", false},                      // overlong "/"
      {"\xed\xa0\x80", false},                      // surrogate U+D800
      {"\xf4\x90\x80\x80", false},                  // past U+10FFFF
      {"\xe7\x94", false},                          // cut short at the end
      {"\xe7\x94" "abcdefgh", false},               // cut short before ASCII
  };
  for (const auto& [text, valid] : cases) {
    for (std::size_t run : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u}) {
      const std::string before(run, 'a');
      EXPECT_EQ(valid_utf8(before + text), valid) << "after " << run << " ASCII bytes: " << text;
      EXPECT_EQ(valid_utf8(before + text + before), valid) << "between " << run << " ASCII bytes: " << text;
    }
  }
}

// A file is checked in the pieces it is read in: wherever a piece ends, inside a character or
// not, the verdict is that of the whole text.
TEST(Utf8Pieces, SplitAnywhereGivesTheWholeTextsVerdict) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"plan \xe7\x94\xbb\xe7\xa8\xbf \xf0\x9f\x96\x8a caf\xc3\xa9 " + std::string(40, 'x'), true},
      {std::string(40, 'x') + "\xe7\x94", false},                 // ends inside a character
      {"\xe7\x94" + std::string(40, 'x'), false},                 // a character cut short
      {std::string(40, 'x') + "\xed\xa0\x80" + "x", false},       // a surrogate
      {std::string(33, 'x') + std::string("\0", 1) + "y", false},  // NUL, refused for drawings
  };
  for (const auto& [text, valid] : cases) {
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      Utf8Pieces check(Utf8Pieces::Nul::Refused);
      check.feed(std::string_view(text).substr(0, cut));
      check.feed(std::string_view(text).substr(cut));
      EXPECT_EQ(check.finish(), valid) << "cut at " << cut << " of " << text.size();
    }
  }
  Utf8Pieces allowed;
  EXPECT_TRUE(allowed.feed(std::string("a\0b", 3)) && allowed.finish()) << "NUL is a character unless refused";
}

}  // namespace
}  // namespace quillary::testing
