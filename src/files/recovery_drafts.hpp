#pragma once
// Recovery drafts, one file per open document: "drafts/<id>.json" in the application data
// directory. The page names each document's draft with an id of its own; ids are checked here so
// that one can never name anything but a file of that folder. The single "current-draft.json" of
// earlier versions is still read, so a draft left by them is offered once more.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillary {

inline constexpr std::string_view kBadDraftId = "草稿编号无效";

// The stored form of a drawing's draft, {"name":…,"text":…}: what the page reads back at start.
std::string draft_text(std::string_view name, std::string_view text);

// A lower-case UUID (8-4-4-4-12 hexadecimal digits): the only shape a draft id may take.
bool valid_draft_id(std::string_view id);

struct Draft {
  std::string id, text;
};

class RecoveryDrafts {
 public:
  explicit RecoveryDrafts(std::filesystem::path data_dir) : dir_(std::move(data_dir) / "drafts") {}

  // Stores one document's draft, replacing its previous one.
  std::expected<void, std::string> write(std::string_view id, std::string_view text) const;
  // One document's draft, or nothing when it has none.
  std::expected<std::optional<std::string>, std::string> read(std::string_view id) const;
  // Removes one document's draft; a draft that does not exist counts as removed.
  std::expected<void, std::string> remove(std::string_view id) const;
  // Every stored draft, oldest first; files of the folder that are not drafts are left alone.
  std::expected<std::vector<Draft>, std::string> list() const;

 private:
  std::expected<std::filesystem::path, std::string> path_of(std::string_view id) const;
  std::filesystem::path dir_;
};

}  // namespace quillary
