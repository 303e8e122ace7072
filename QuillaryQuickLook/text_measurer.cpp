/*
 * Measures how wide a text is in a CSS font by setting both on one reused Pango layout, so calls
 * on one object overwrite each other's state and must not overlap.
 */
#include "text_measurer.hpp"

#include <pango/pangocairo.h>

namespace quicklook {

TextMeasurer::TextMeasurer()
    : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())),
      layout_(pango_layout_new(context_.get())) {
  pango_layout_set_single_paragraph_mode(layout_.get(), TRUE);
}

// Returns a description that the caller must free, as the deleter of fonts_ does.
PangoFontDescription* TextMeasurer::describe(const FontRequest& font) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.family.c_str());
  // Absolute size is given in Pango units, so 16 becomes 16 × 1024 = 16384, with no scaling by
  // resolution.
  pango_font_description_set_absolute_size(description, font.size * PANGO_SCALE);
  if (font.bold) pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
  if (font.italic) pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
  return description;
}

double TextMeasurer::measure(const std::string& text, const std::string& css_font) {
  auto found = fonts_.find(css_font);
  if (found == fonts_.end())
    found = fonts_.emplace(css_font, describe(font_request(css_font))).first;
  pango_layout_set_font_description(layout_.get(), found->second.get());
  pango_layout_set_text(layout_.get(), text.data(), static_cast<int>(text.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout_.get(), nullptr, &logical);
  return pango_units_to_double(logical.width);
}

}  // namespace quicklook
