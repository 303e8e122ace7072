/*
 * Gives the preview tests disposable folders and image data made on the spot. image_bytes encodes
 * a plain picture, base64 turns bytes into text, and png_data_url chains the two into a URL that
 * scripts and image_size take. Files written through a TempDir vanish with it, so it must outlive
 * every use of the paths it returns.
 */
#pragma once
// Shared helpers for the preview tests: a scratch folder and small raster images.
#include <filesystem>
#include <fstream>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

namespace preview_test {

class TempDir {
 public:
  TempDir() {
    gchar* made = g_dir_make_tmp("quillary-preview-XXXXXX", nullptr);
    path_ = made;
    g_free(made);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& name, const std::string& content) const {
    auto file = path_ / name;
    // The temporary stream closes at the end of this statement, so the content is flushed before
    // the path is returned.
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Bytes of a width × height image saved by gdk-pixbuf in the given format ("png", "jpeg", "bmp").
inline std::string image_bytes(int width, int height, const char* format) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  // A new pixbuf's pixels are uninitialised; filling them makes the encoded bytes repeatable.
  gdk_pixbuf_fill(pixbuf, 0x3366ccff);
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, format, nullptr, nullptr);
  // Built from pointer and size because image data may contain zero bytes.
  std::string bytes(buffer, size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

inline std::string base64(const std::string& bytes) {
  gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out = text;
  g_free(text);
  return out;
}

inline std::string png_data_url(int width, int height) {
  return "data:image/png;base64," + base64(image_bytes(width, height, "png"));
}

}  // namespace preview_test
