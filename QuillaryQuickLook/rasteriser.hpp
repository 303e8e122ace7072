#pragma once
#include <optional>
#include <string>

namespace quicklook {

// The largest picture side a preview may declare.
inline constexpr int kMaxPictureSide = 1600;

struct Image {
  std::string png;
  int width = 0;
  int height = 0;
};

// Rasterises a validated SVG with librsvg at the size it declares, or scaled to fit a
// fit × fit box when fit is given. Nothing on any failure, or when the declared size exceeds
// the preview's 1600 × 1600 cap.
std::optional<Image> rasterise(const std::string& svg, std::optional<int> fit = std::nullopt);

}  // namespace quicklook
