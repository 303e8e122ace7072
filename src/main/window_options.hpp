#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace quillary {

struct Rgba {
  std::uint8_t r, g, b, a;
};

// A window holding one web view on one of the embedded pages.
struct WindowOptions {
  std::string label;  // how commands and events address the window
  std::string page;   // e.g. "index.html"
  std::string title;
  int width = 800, height = 600;          // inner size, logical pixels
  int min_width = 0, min_height = 0;
  std::optional<Rgba> background;         // shown before the page paints
  std::optional<int> fullscreen_monitor;  // index into the display list
  bool accepts_drops = false;
  bool menu_bar = true;  // the application menu
};

inline WindowOptions main_window_options() {
  return {.label = "main", .page = "index.html", .title = "Quillary", .width = 1250, .height = 800,
          .min_width = 760, .min_height = 500, .accepts_drops = true};
}

}  // namespace quillary
