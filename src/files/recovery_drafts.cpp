/*
 * Stores recovery drafts as one file per document id in `dir_`. Reading, writing and removing go
 * through `path_of`, which turns an id into a file name only after checking its form; `list`
 * applies the same check in reverse to the names it finds. `write` stores the text it is given as
 * it stands, so a caller wanting the name and text together builds that JSON with `draft_text`
 * first.
 */
#include "files/recovery_drafts.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "files/atomic_write.hpp"
#include "files/drawing_io.hpp"
#include "files/system_error.hpp"

namespace quillary {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kExtension = ".json";

}  // namespace

std::string draft_text(std::string_view name, std::string_view text) {
  using nlohmann::json;
  // Both texts were checked as UTF-8 on their way in; keys in the order earlier drafts have them.
  std::string draft = R"({"name":)";
  // Room for the two texts, an eighth of the drawing for escapes and 32 bytes for the rest, of
  // which the keys, quotes and braces take 21. An 800-byte drawing gets 100 bytes for escapes;
  // more than that merely costs a reallocation.
  draft.reserve(name.size() + text.size() + text.size() / 8 + 32);
  draft += json(name).dump();
  draft += R"(,"text":)";
  draft += json(text).dump();
  draft += '}';
  return draft;
}

// Accepts lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12, with dashes at indexes 8,
// 13, 18 and 23. Neither "/" nor "." can pass, so an id cannot lead out of the draft folder.
bool valid_draft_id(std::string_view id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::expected<fs::path, std::string> RecoveryDrafts::path_of(std::string_view id) const {
  if (!valid_draft_id(id)) return std::unexpected(std::string(kBadDraftId));
  return dir_ / (std::string(id) + std::string(kExtension));
}

std::expected<void, std::string> RecoveryDrafts::write(std::string_view id, std::string_view text) const {
  // Checked first, so a bad id does not even create the folder.
  auto path = path_of(id);
  if (!path) return std::unexpected(path.error());
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec) return std::unexpected(ec.message());
  return atomic_write(*path, text);
}

std::expected<std::optional<std::string>, std::string> RecoveryDrafts::read(std::string_view id) const {
  auto path = path_of(id);
  if (!path) return std::unexpected(path.error());
  auto text = read_bytes(*path);
  if (text) return std::move(*text);
  // An absent draft is an ordinary answer, kept apart from a draft that exists but cannot be read.
  if (nothing_at(path->c_str())) return std::nullopt;
  return std::unexpected(text.error());
}

std::expected<void, std::string> RecoveryDrafts::remove(std::string_view id) const {
  auto path = path_of(id);
  if (!path) return std::unexpected(path.error());
  std::error_code ec;
  // Removing a draft that does not exist sets no error, so repeated removal succeeds.
  fs::remove(*path, ec);
  if (ec) return std::unexpected(ec.message());
  return {};
}

std::expected<std::vector<Draft>, std::string> RecoveryDrafts::list() const {
  std::vector<std::pair<fs::file_time_type, Draft>> found;
  std::error_code ec;
  fs::directory_iterator entries(dir_, ec);
  if (ec) {
    // The folder is first made by `write`; until then there are simply no drafts.
    if (nothing_at(dir_.c_str())) return std::vector<Draft>{};
    return std::unexpected(ec.message());
  }
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(kExtension)) continue;
    const std::string id = name.substr(0, name.size() - kExtension.size());
    // Other files in the folder are ignored, not reported.
    if (!valid_draft_id(id) || !entry.is_regular_file(ec)) continue;
    const auto written = entry.last_write_time(ec);
    auto text = read_bytes(entry.path());
    // Removed meanwhile: it was a draft of a document that was just saved or closed.
    if (!text && nothing_at(entry.path().c_str())) continue;
    if (!text) return std::unexpected(text.error());
    found.push_back({written, {id, std::move(*text)}});
  }
  // Oldest first; equal times fall back to the id, so the order does not depend on the
  // directory's.
  std::ranges::sort(found, [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.id < b.second.id;
  });
  std::vector<Draft> drafts;
  for (auto& [written, draft] : found) drafts.push_back(std::move(draft));
  return drafts;
}

}  // namespace quillary
