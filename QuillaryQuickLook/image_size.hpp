#pragma once
#include <optional>
#include <string_view>

namespace quicklook {

struct ImageSize {
  int width = 0;
  int height = 0;
  bool operator==(const ImageSize&) const = default;
};

// Pixel size of a raster image embedded as a data URL, when it is an acceptable one:
// an accepted media prefix, strict Base64, a PNG/JPEG/WebP/GIF/AVIF body of 1…8192 pixels.
std::optional<ImageSize> image_size(std::string_view url);

}  // namespace quicklook
