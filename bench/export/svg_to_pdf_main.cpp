// The export writer's SVG-to-PDF step as a program, so bench/export/export.bench.mjs can time it
// beside `rsvg-convert -f pdf` on the same SVG, both as processes:
//   bench_export --convert in.svg out.pdf
// Without arguments it only says where the export figures come from.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "export/svg_pdf.hpp"

int main(int argc, char** argv) {
  if (argc != 4 || std::string_view(argv[1]) != "--convert") {
    std::puts("export ratios: see bench/export/export.bench.mjs");
    return 0;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::string svg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto pdf = quillary::svg_to_pdf(svg);
  if (!pdf) {
    std::fprintf(stderr, "%s\n", pdf.error().c_str());
    return 1;
  }
  std::ofstream(argv[3], std::ios::binary) << *pdf;
  return 0;
}
