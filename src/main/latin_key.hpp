#pragma once
// Shortcuts on layouts without Latin letters (Russian alone, Arabic alone): the key at the
// position of a US layout's letter stands for that letter, as in other desktop applications.
#include <cstdint>
#include <optional>

namespace quillary {

// The lower-case Latin letter (or ',' and '.') a US layout gives the key with this hardware
// keycode (evdev code + 8, as X11 and Wayland report it); nullopt for every other key.
std::optional<char> us_layout_character(std::uint32_t keycode);

}  // namespace quillary
