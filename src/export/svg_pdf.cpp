/*
 * Renders SVG text through librsvg onto a cairo PDF surface that streams into a string. The page
 * size comes from the SVG's own size in pixels, and one scale factor serves both the page and the
 * drawing. Owning pointers release the handle, context and surface on every return.
 */
#include "export/svg_pdf.hpp"

#include <algorithm>
#include <memory>

#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

namespace quillary {

namespace {

constexpr std::string_view kNoSize = "无法转换为 PDF：画面没有尺寸";
constexpr double kPointsPerPixel = 72.0 / 96.0;

// Cairo calls this with successive pieces of the PDF; `closure` is the string that collects them.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Takes over `error` and frees it, so the caller must not use it afterwards.
std::string take_message(GError* error, std::string_view fallback) {
  std::string message = error && error->message ? error->message : std::string(fallback);
  if (error) g_error_free(error);
  return message;
}

struct HandleFree {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceFree {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextFree {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

}  // namespace

std::expected<std::string, std::string> svg_to_pdf(std::string_view svg, const std::string& title) {
  GError* error = nullptr;
  // No base file: librsvg then resolves nothing outside the document except data URLs.
  std::unique_ptr<RsvgHandle, HandleFree> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
  if (!handle) return std::unexpected(take_message(error, "无法读取 SVG"));
  rsvg_handle_set_dpi(handle.get(), 96.0);

  double width = 0, height = 0;
  // Written as a negated test so that a NaN size is refused too.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || !(width > 0 && height > 0))
    return std::unexpected(std::string(kNoSize));
  // A side of 38400 pixels would be 28800 points, so fit is 0.5 and scale 0.375, giving a
  // 14400-point page. At 19200 pixels or less, fit stays 1.
  const double fit = std::min(1.0, kMaxPdfPagePoints / (std::max(width, height) * kPointsPerPixel));
  const double scale = kPointsPerPixel * fit;

  // Declared before the surface so that it outlives it: destroying an unfinished surface on an
  // early return still writes here.
  std::string pdf;
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      cairo_pdf_surface_create_for_stream(append, &pdf, width * scale, height * scale));
  if (!title.empty() && g_utf8_validate(title.data(), static_cast<gssize>(title.size()), nullptr))
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
  std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
  cairo_scale(cr.get(), scale, scale);
  const RsvgRectangle viewport{0, 0, width, height};
  if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error))
    return std::unexpected(take_message(error, "无法转换为 PDF"));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return std::unexpected(cairo_status_to_string(cairo_status(cr.get())));
  // Finishing the surface writes the end of the PDF, so `pdf` is complete, and the surface status
  // final, only after this.
  cr.reset();
  cairo_surface_finish(surface.get());
  if (auto status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS)
    return std::unexpected(cairo_status_to_string(status));
  return pdf;
}

}  // namespace quillary
