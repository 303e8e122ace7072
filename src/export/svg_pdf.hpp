#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace quillary {

// The largest PDF page side viewers accept (200 inches).
inline constexpr double kMaxPdfPagePoints = 14400.0;

// A one-page vector PDF of an SVG with a declared size: 96 CSS pixels to the inch, scaled down to
// fit when a side would pass the largest page. Text stays text; embedded pictures keep their
// resolution. Nothing outside the document is loaded. The title goes into the document's metadata,
// where viewers show it. A failure gives the reason and no bytes.
std::expected<std::string, std::string> svg_to_pdf(std::string_view svg, const std::string& title = {});

}  // namespace quillary
