#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include <jsc/jsc.h>

#include "failure.hpp"
#include "rasteriser.hpp"

namespace quicklook {

// Renders a drawing document to PNG: reads the file, runs the renderer script over it in a
// fresh JavaScriptCore context, validates the SVG the script delivers and rasterises it.
class PreviewRenderer {
 public:
  // The folder holding "preview.js"; without one the script embedded in this program is used.
  std::optional<std::filesystem::path> bundle;

  static constexpr size_t max_document_bytes = 26'214'400;
  static constexpr size_t max_svg_bytes = 52'428'800;

  // input: a path or a URI. fit: scale the picture to fit fit × fit instead of its own size.
  std::expected<Image, Failure> render(const std::string& input, std::optional<int> fit = std::nullopt) const;
  std::expected<std::string, Failure> renderSVG(const std::string& document, const std::string& script_uri,
                                                JSCContext* context) const;
  std::string script_uri() const;
};

}  // namespace quicklook
