// libFuzzer target: the SVG validator must never crash, hang or leak on any input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <libxml/parser.h>

#include "svg_validator.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlInitParser();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quicklook::SVGValidator::validate(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
