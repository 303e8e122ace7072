// svg_to_pdf reads nothing but the document: references to files beside it, absolute file URLs,
// XInclude and remote addresses stay unresolved, while a picture inside the document is drawn.
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/svg_pdf.hpp"

namespace {

namespace fs = std::filesystem;

// A 1 × 1 PNG.
constexpr std::string_view kPngBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

std::string svg_with(const std::string& inner) {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
         R"(xmlns:xi="http://www.w3.org/2001/XInclude" width="100" height="100">)" +
         inner + "</svg>";
}

std::size_t images_in(const std::string& pdf) {
  std::size_t n = 0;
  for (auto at = pdf.find("/Subtype /Image"); at != std::string::npos; at = pdf.find("/Subtype /Image", at + 1)) ++n;
  return n;
}

TEST(SvgToPdf, LoadsNothingOutsideTheDocument) {
  std::string pattern = (fs::temp_directory_path() / "quillary-svgpdf-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  const fs::path png = dir / "picture.png";
  {
    std::ofstream out(png, std::ios::binary);
    // Any bytes do: the question is whether the file is opened at all.
    out << "\x89PNG\r\n\x1a\n";
  }
  std::ofstream(dir / "words.txt") << "secret words";

  const int watch = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir.c_str(), IN_OPEN | IN_ACCESS), 0);

  const std::string uri = "file://" + png.string();
  const std::vector<std::string> references{
      R"(<image width="50" height="50" href="picture.png"/>)",
      R"(<image width="50" height="50" href=")" + uri + R"("/>)",
      R"(<image width="50" height="50" xlink:href=")" + uri + R"("/>)",
      R"(<text x="5" y="50"><xi:include href=")" + (dir / "words.txt").string() + R"(" parse="text"/></text>)",
      R"svg(<rect width="50" height="50" fill="url()svg" + uri + R"svg(#p)"/>)svg",
      R"(<image width="50" height="50" href="http://127.0.0.1:9/picture.png"/>)",
  };
  for (const std::string& inner : references) {
    SCOPED_TRACE(inner);
    auto pdf = quillary::svg_to_pdf(svg_with(inner));
    ASSERT_TRUE(pdf) << pdf.error();
    EXPECT_EQ(images_in(*pdf), 0u);
    EXPECT_EQ(pdf->find("secret words"), std::string::npos);
  }
  char events[4096];
  EXPECT_LE(::read(watch, events, sizeof events), 0) << "a file beside the document was opened";
  ::close(watch);

  // The same picture inside the document is drawn: the checks above would see it.
  auto inline_pdf = quillary::svg_to_pdf(
      svg_with(R"(<image width="50" height="50" href="data:image/png;base64,)" + std::string(kPngBase64) + R"("/>)"));
  ASSERT_TRUE(inline_pdf) << inline_pdf.error();
  EXPECT_GE(images_in(*inline_pdf), 1u);
  fs::remove_all(dir);
}

}  // namespace
