/*
 * Finds the pixel size of an image in a data URL without decoding its pixels. The checks run from
 * cheap to costly: the media prefix, the Base64 text, then a pixbuf loader whose size signal fills
 * a Probe. A Probe whose format is still null means that no image header was recognised.
 */
#include "image_size.hpp"

#include <array>
#include <cstring>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace quicklook {
namespace {

constexpr std::array raster_media{"data:image/png;base64", "data:image/jpeg;base64", "data:image/webp;base64",
                                  "data:image/gif;base64", "data:image/avif;base64"};
constexpr std::array raster_formats{"png", "jpeg", "webp", "gif", "avif"};
constexpr int max_pixels = 8192;

bool base64_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Strict Base64: only the alphabet, padded to a multiple of four, "=" only at the end.
bool strict_base64(std::string_view text) {
  // The padding count stops at two, so in "Q===" the first "=" is tested as an ordinary character
  // and fails, while "QQ==" passes.
  if (text.empty() || text.size() % 4 != 0) return false;
  size_t padding = 0;
  while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
  for (size_t i = 0; i < text.size() - padding; ++i)
    if (!base64_char(text[i])) return false;
  return true;
}

struct Probe {
  GdkPixbufFormat* format = nullptr;
  int width = 0;
  int height = 0;
};

// Only the header is needed: asking for size 0 × 0 stops the loader before it decodes pixels.
void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  probe->format = gdk_pixbuf_loader_get_format(loader);
  probe->width = width;
  probe->height = height;
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

}  // namespace

std::optional<ImageSize> image_size(std::string_view url) {
  size_t comma = url.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view media = url.substr(0, comma);
  bool accepted = false;
  // The part before the comma must match exactly, so an extra parameter or a capital letter
  // refuses the URL.
  for (const char* prefix : raster_media) accepted = accepted || media == prefix;
  if (!accepted) return std::nullopt;
  std::string payload(url.substr(comma + 1));
  if (!strict_base64(payload)) return std::nullopt;
  gsize length = 0;
  guchar* bytes = g_base64_decode(payload.c_str(), &length);

  Probe probe;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  // The signal fires inside the write or close call below, so pointing it at a local variable is
  // enough.
  g_signal_connect(loader, "size-prepared", G_CALLBACK(on_size_prepared), &probe);
  // The results of both calls are ignored; the probe alone tells whether a size was found.
  gdk_pixbuf_loader_write(loader, bytes, length, nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  g_free(bytes);

  if (!probe.format) return std::nullopt;
  gchar* name = gdk_pixbuf_format_get_name(probe.format);
  bool known = false;
  // The format is the one detected in the image bytes, not the one the prefix names.
  for (const char* format : raster_formats) known = known || std::strcmp(name, format) == 0;
  g_free(name);
  if (!known || probe.width < 1 || probe.height < 1 || probe.width > max_pixels || probe.height > max_pixels)
    return std::nullopt;
  return ImageSize{probe.width, probe.height};
}

}  // namespace quicklook
