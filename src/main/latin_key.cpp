/*
 * Maps a hardware keycode to the character that key has on a US layout, whatever layout is active,
 * using three rows of consecutive codes.
 */
#include "main/latin_key.hpp"

#include <array>
#include <string_view>

namespace quillary {

namespace {

struct Row {
  std::uint32_t first;  // keycode of the row's first key
  std::string_view keys;
};

constexpr std::array kRows{
    Row{24, "qwertyuiop"},
    Row{38, "asdfghjkl"},
    Row{52, "zxcvbnm,."},
};

}  // namespace

// Keycode 26 is 24 + 2, hence 'e'; 34 lies between two rows and gives nullopt.
std::optional<char> us_layout_character(std::uint32_t keycode) {
  for (const auto& row : kRows)
    if (keycode >= row.first && keycode - row.first < row.keys.size()) return row.keys[keycode - row.first];
  return std::nullopt;
}

}  // namespace quillary
