// quillary-thumbnailer [-s SIZE] [--bundle DIR] INPUT OUTPUT
// Writes a PNG preview of a drawing, scaled to fit SIZE × SIZE; on failure prints the reason.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <glib.h>

#include "preview_renderer.hpp"

namespace {

int usage() {
  std::fputs("Usage: quillary-thumbnailer [-s SIZE] [--bundle DIR] INPUT OUTPUT\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // One render per process: the optimising compilers would spend more than they save.
  jsc_options_set_boolean(JSC_OPTIONS_USE_DFG, FALSE);
  jsc_options_set_boolean(JSC_OPTIONS_USE_FTL, FALSE);
  quicklook::PreviewRenderer renderer;
  int size = 256;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "-s" || arg == "--size") && i + 1 < argc) {
      char* end = nullptr;
      long value = std::strtol(argv[++i], &end, 10);
      if (*end || value < 1 || value > 4096) return usage();
      size = static_cast<int>(value);
    } else if (arg == "--bundle" && i + 1 < argc) {
      renderer.bundle = argv[++i];
    } else if (arg.starts_with("-") && arg.size() > 1) {
      return usage();
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return usage();

  auto image = renderer.render(files[0], size);
  if (!image) {
    std::fprintf(stderr, "%s\n", image.error().description().c_str());
    return 1;
  }
  GError* error = nullptr;
  if (!g_file_set_contents(files[1].c_str(), image->png.data(), static_cast<gssize>(image->png.size()), &error)) {
    std::fprintf(stderr, "%s\n", error->message);
    g_error_free(error);
    return 1;
  }
  std::fprintf(stderr, "Rendered Quillary document at %d × %d\n", image->width, image->height);
  return 0;
}
