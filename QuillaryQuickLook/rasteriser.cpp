/*
 * Draws an SVG on a cairo surface and encodes it as PNG in memory. The size is settled first, so a
 * picture without a usable one costs no surface. Later failures leave the result empty and still
 * reach the calls that release the surface and the handle.
 */
#include "rasteriser.hpp"

#include <algorithm>
#include <cmath>

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace quicklook {
namespace {

// Cairo delivers the PNG in pieces, in order; closure is the string that collects them.
cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::optional<std::pair<double, double>> declared_size(RsvgHandle* handle) {
  double width = 0, height = 0;
  // Fails when the size cannot be given in pixels, as with percentages; the viewBox then supplies
  // it.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    gboolean has_viewbox = FALSE;
    RsvgRectangle viewbox;
    rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &has_viewbox, &viewbox);
    if (!has_viewbox) return std::nullopt;
    width = viewbox.width;
    height = viewbox.height;
  }
  // Written as a negated test so that NaN is refused too.
  if (!(width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide)) return std::nullopt;
  return std::pair{width, height};
}

}  // namespace

std::optional<Image> rasterise(const std::string& svg, std::optional<int> fit) {
  // No base file: librsvg then resolves nothing outside the document except data URLs.
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr);
  if (!handle) return std::nullopt;
  std::optional<Image> image;
  if (auto size = declared_size(handle)) {
    auto [width, height] = *size;
    // The longer side becomes fit: 1600 × 400 with fit 256 has scale 0.16 and gives 256 × 64.
    // Smaller pictures are enlarged.
    double scale = fit ? *fit / std::max(width, height) : 1.0;
    // A very thin side could round to 0, which would leave nothing to draw on.
    int pixel_width = std::max(1, static_cast<int>(std::lround(width * scale)));
    int pixel_height = std::max(1, static_cast<int>(std::lround(height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixel_width, pixel_height);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(pixel_width), static_cast<double>(pixel_height)};
    bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS && rsvg_handle_render_document(handle, cr, &viewport, nullptr);
    cairo_destroy(cr);
    Image result{{}, pixel_width, pixel_height};
    if (drawn && cairo_surface_write_to_png_stream(surface, append_png, &result.png) == CAIRO_STATUS_SUCCESS)
      image = std::move(result);
    cairo_surface_destroy(surface);
  }
  g_object_unref(handle);
  return image;
}

}  // namespace quicklook
