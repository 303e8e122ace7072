#pragma once
// The kinds of file `save_export` writes: the file extension and how the page's `data` becomes bytes.
#include <span>
#include <string_view>

namespace quillary {

enum class ExportData {
  Base64,   // a raster, standard Base64 without a data-URL prefix
  Text,     // written as its UTF-8 bytes
  PdfOfSvg  // SVG text, converted to a vector PDF
};

struct ExportKindSpec {
  std::string_view kind;
  std::string_view extension;
  ExportData data;
};

std::span<const ExportKindSpec> export_kinds();
const ExportKindSpec* find_export_kind(std::string_view kind);

}  // namespace quillary
