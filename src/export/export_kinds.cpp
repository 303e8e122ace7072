/*
 * A fixed table links each export kind the page can name to a file extension and a way of turning
 * its data into bytes.
 */
#include "export/export_kinds.hpp"

#include <algorithm>
#include <array>

namespace quillary {

namespace {

constexpr std::array kKinds{
    ExportKindSpec{"standard-png", "png", ExportData::Base64},
    ExportKindSpec{"transparent-png", "png", ExportData::Base64},
    ExportKindSpec{"large-png", "png", ExportData::Base64},
    ExportKindSpec{"svg", "svg", ExportData::Text},
    ExportKindSpec{"pdf", "pdf", ExportData::PdfOfSvg},
    ExportKindSpec{"replay-html", "html", ExportData::Text},
};

}  // namespace

std::span<const ExportKindSpec> export_kinds() { return kKinds; }

// The pointer goes into the static table, so callers may keep it; an unknown kind gives nullptr.
const ExportKindSpec* find_export_kind(std::string_view kind) {
  auto it = std::ranges::find(kKinds, kind, &ExportKindSpec::kind);
  return it == kKinds.end() ? nullptr : &*it;
}

}  // namespace quillary
