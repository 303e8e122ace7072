#pragma once
#include <map>
#include <memory>
#include <string>

#include <pango/pango.h>

#include "font_rules.hpp"

namespace quicklook {

// Measures single-line text widths with Pango; one per render, caching a font description per
// CSS font text.
class TextMeasurer {
 public:
  TextMeasurer();
  double measure(const std::string& text, const std::string& css_font);
  static PangoFontDescription* describe(const FontRequest& font);

 private:
  struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
  };
  struct FreeDescription {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
  };
  std::unique_ptr<PangoContext, Unref> context_;
  std::unique_ptr<PangoLayout, Unref> layout_;
  std::map<std::string, std::unique_ptr<PangoFontDescription, FreeDescription>> fonts_;
};

}  // namespace quicklook
