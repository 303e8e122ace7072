#pragma once
// The viewer page and its files, built with the other pages and compiled into the program: the
// relay serves nothing from disk.
#include <string_view>

namespace quillary::relay {

struct LivePage {
  std::string_view name;  // "index.html", "viewer.js", …
  std::string_view type;  // Content-Type
  std::string_view body;
};

// The file of that name, or null.
const LivePage* live_page(std::string_view name);

}  // namespace quillary::relay
