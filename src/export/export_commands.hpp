#pragma once

#include <cstddef>
#include <string_view>

namespace quillary {

// The largest export the page may send (its data as sent: Base64 for pictures). Four-fold PNGs of
// the largest canvases stay well below it; anything above is refused before the dialog opens.
inline constexpr std::size_t kMaxExportDataBytes = 256u * 1024 * 1024;
inline constexpr std::string_view kExportTooLarge = "导出内容过大，无法保存";

class App;

// "save_export": writes an exported picture, document or page where the user chooses.
void register_export_commands(App& app);

}  // namespace quillary
