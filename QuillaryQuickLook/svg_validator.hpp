#pragma once
#include <string_view>

namespace quicklook {

// Streams an SVG through libxml2's SAX parser (no DTD loading, no entity substitution, no
// network) and aborts at the first element or attribute outside the preview's safe subset.
class SVGValidator {
 public:
  // True when the whole text parsed without error or abort and its first element was "svg".
  static bool validate(std::string_view svg);

  bool hasSVGRoot = false;

 private:
  bool aborted = false;
  bool accept_element(std::string_view name, const char** attributes, int count);
  friend struct SaxCallbacks;
};

}  // namespace quicklook
