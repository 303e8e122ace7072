/*
 * Checks how a CSS font shorthand becomes a FontRequest, how that request becomes a Pango font
 * description, and how text widths follow from it. The first test goes through both conversions
 * for each string, so a mismatch shows which stage is wrong. The second uses one TextMeasurer
 * throughout, because its repeated measurement has to come after other fonts were used.
 */
#include <gtest/gtest.h>
#include <pango/pango.h>

#include "font_rules.hpp"
#include "text_measurer.hpp"

using quicklook::FontRequest;

// Checked on the Pango font description that measuring asks for.
TEST(FontRules, DescribeTheFontAskedFor) {
  struct Case {
    const char* css;
    FontRequest expected;
  };
  // Sizes are held between 1 and 4096: 0px and -3px give 1, 99999px gives 4096. Weights count as
  // bold from 600, so 599 does not. Without a px size, as in "12pt Georgia", even the named family
  // gives way to the default.
  const Case cases[] = {
      {"bold 28px Helvetica, sans-serif", {"Helvetica", 28, true, false}},
      {"700 12px sans-serif", {"Helvetica Neue", 12, true, false}},
      {"12pt Georgia", {"Helvetica Neue", 16, false, false}},
      {"0px serif", {"Times", 1, false, false}},
      {"italic 600 14px 'Fira Sans', serif", {"Fira Sans", 14, true, true}},
      {"oblique 10px MONOSPACE", {"Menlo", 10, false, true}},
      {"599 9px Arial", {"Arial", 9, false, false}},
      {"700px Arial", {"Arial", 700, false, false}},  // the size itself is no weight
      {"normal normal 15px  , \"Noto Sans\" ,x", {"Noto Sans", 15, false, false}},
      {"99999px serif", {"Times", 4096, false, false}},
      {"-3px serif", {"Times", 1, false, false}},
      {"bolder 20px Arial", {"Arial", 20, false, false}},
      {"large px Arial", {"Arial", 16, false, false}},
      {"16px ", {"Helvetica Neue", 16, false, false}},
  };
  for (const auto& [css, expected] : cases) {
    SCOPED_TRACE(css);
    EXPECT_EQ(quicklook::font_request(css), expected);
    // The description is owned by the caller and must be freed at the end of each round.
    PangoFontDescription* description = quicklook::TextMeasurer::describe(quicklook::font_request(css));
    EXPECT_STREQ(pango_font_description_get_family(description), expected.family.c_str());
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(description));
    // Pango keeps sizes as integers in units of 1/PANGO_SCALE.
    EXPECT_DOUBLE_EQ(pango_font_description_get_size(description) / double(PANGO_SCALE), expected.size);
    EXPECT_EQ(pango_font_description_get_weight(description), expected.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    EXPECT_EQ(pango_font_description_get_style(description), expected.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_free(description);
  }
}

TEST(TextMeasurer, WidthGrowsWithTextAndWeightAndIsCachedPerFont) {
  quicklook::TextMeasurer measurer;
  double short_width = measurer.measure("Hi", "16px sans-serif");
  double long_width = measurer.measure("Hi there, Quillary", "16px sans-serif");
  double bold_width = measurer.measure("Hi there, Quillary", "bold 16px sans-serif");
  EXPECT_GT(short_width, 0);
  EXPECT_GT(long_width, short_width);
  EXPECT_GT(bold_width, long_width);
  // Asked again after a bold measurement, so a cache that mixed up fonts would answer wrongly.
  EXPECT_DOUBLE_EQ(measurer.measure("Hi", "16px sans-serif"), short_width);
  EXPECT_EQ(measurer.measure("", "16px sans-serif"), 0);
  // One line whatever the text holds.
  EXPECT_GT(measurer.measure("Hi\nHi", "16px sans-serif"), short_width);
}
