#include "export/export_commands.hpp"

#include <algorithm>
#include <cctype>

#include "export/export_kinds.hpp"
#include "export/svg_pdf.hpp"
#include "files/atomic_write.hpp"
#include "main/app.hpp"
#include "main/base64.hpp"
#include "settings/app_settings.hpp"

namespace quillary {

namespace {

// The name the save dialog suggests: path separators cannot be part of a file name.
std::string suggested_file_name(std::string name, std::string_view extension) {
  std::ranges::replace(name, '/', '-');
  std::ranges::replace(name, '\\', '-');
  return name + "." + std::string(extension);
}

std::string upper(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// The bytes to write when they differ from the data sent (decoded, converted); none for text.
std::optional<std::expected<std::string, std::string>> converted(const ExportKindSpec& kind, const std::string& data,
                                                                const std::string& name) {
  switch (kind.data) {
    case ExportData::Base64: return base64_decode(data);
    case ExportData::Text: return std::nullopt;
    case ExportData::PdfOfSvg: return svg_to_pdf(data, name);
  }
  return std::nullopt;
}

Result save_export(const Call& call) {
  const ExportKindSpec* kind = find_export_kind(call.args.str("kind"));
  if (!kind) return std::unexpected("不支持的导出类型");
  const std::string& data = call.args.str("data");
  if (data.size() > kMaxExportDataBytes) return std::unexpected(std::string(kExportTooLarge));
  const std::string extension(kind->extension);
  auto& dialogs = call.app.file_dialogs;
  auto chosen = call.app.host.choose_save_file(dialogs.start(FileDialogKind::Export, interface_language()),
                                               suggested_file_name(call.args.str("name"), extension),
                                               {{upper(extension), {extension}}});
  if (!chosen) return false;
  dialogs.chosen(FileDialogKind::Export, *chosen);
  auto bytes = converted(*kind, data, call.args.str("name"));
  if (bytes && !*bytes) return std::unexpected(bytes->error());
  // No store lock: an export is a new picture, never a drawing whose stamp a save checks.
  if (auto written = atomic_write(*chosen, bytes ? std::string_view(**bytes) : std::string_view(data)); !written)
    return std::unexpected(written.error());
  return true;
}

}  // namespace

void register_export_commands(App& app) { app.commands.define("save_export", save_export); }

}  // namespace quillary
