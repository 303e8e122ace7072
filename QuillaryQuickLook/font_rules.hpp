#pragma once
#include <string>
#include <string_view>

namespace quicklook {

// The font a CSS canvas font text ("italic bold 28px Helvetica, sans-serif") asks for.
struct FontRequest {
  std::string family;
  double size = 16;
  bool bold = false;
  bool italic = false;
  bool operator==(const FontRequest&) const = default;
};

FontRequest font_request(std::string_view css);

}  // namespace quicklook
