/*
 * Checks which data URLs image_size accepts and the pixel size it reports for them. Accepted
 * images are built at known sizes, and the refusals mostly change one part of such a URL, so that
 * each rule is tested by itself.
 */
#include <gtest/gtest.h>

#include "image_size.hpp"
#include "preview_test_support.hpp"

using preview_test::base64;
using preview_test::image_bytes;
using quicklook::ImageSize;

TEST(ImageSize, AcceptsRasterImagesWithinTheLimits) {
  EXPECT_EQ(quicklook::image_size(preview_test::png_data_url(1, 1)), (ImageSize{1, 1}));
  EXPECT_EQ(quicklook::image_size(preview_test::png_data_url(8192, 2)), (ImageSize{8192, 2}));
  EXPECT_EQ(quicklook::image_size("data:image/jpeg;base64," + base64(image_bytes(20, 10, "jpeg"))), (ImageSize{20, 10}));
  // A 1 × 1 lossless WebP, the format the editor stores pasted images in.
  EXPECT_EQ(quicklook::image_size("data:image/webp;base64,UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA=="),
            (ImageSize{1, 1}));
}

TEST(ImageSize, RefusesEverythingElse) {
  std::string png = base64(image_bytes(4, 4, "png"));
  // The break leaves the base64 characters themselves intact, so only the strictness about
  // whitespace is tested.
  std::string with_break = png.substr(0, 8) + "\n" + png.substr(8);
  // 8193 is one past the 8192 accepted above, tried on each side. Replacing the first character
  // with @ keeps the length a multiple of four, leaving the alphabet as the only fault.
  const std::string refused[] = {
      preview_test::png_data_url(8193, 1),
      preview_test::png_data_url(1, 8193),
      "data:image/svg+xml;base64," + base64("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>"),
      "data:image/png;base64," + with_break,
      "data:image/png;base64," + png.substr(0, png.size() - 1),  // not a multiple of four
      "data:image/png;base64,@" + png.substr(1),
      "data:image/PNG;base64," + png,
      "data:image/png," + png,
      "data:image/png;base64",
      "data:image/png;base64,",
      "data:image/png;base64," + base64(image_bytes(4, 4, "bmp")),  // a type outside the five
      "data:image/png;base64," + base64("definitely not an image"),
      "file:///etc/passwd",
  };
  // The message is cut to 60 characters because a payload can be very long.
  for (const auto& url : refused) EXPECT_EQ(quicklook::image_size(url), std::nullopt) << url.substr(0, 60);
}
