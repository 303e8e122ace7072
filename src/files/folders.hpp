#pragma once
// Listing and searching the linked folders, and making new folders in them.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillary {

struct Entry {
  std::string path, name;
  bool folder;
};
nlohmann::json to_json(const std::vector<Entry>& entries);

// One level of a linked folder: sub-folders first, then supported drawings, each group by
// lower-cased name; hidden items, symbolic links and other kinds are left out.
std::expected<std::vector<Entry>, std::string> list_folder(const std::string& path);

std::expected<std::string, std::string> create_subfolder(const std::string& dir_path, std::string_view name);

inline constexpr std::size_t kSearchCap = 50;

// Breadth-first search of the roots of one project ("" or "*": all) for drawings whose lower-cased
// name contains the query; stops at the 50th find, else sorts by path. Never follows symbolic links.
std::expected<std::vector<std::string>, std::string> find_drawings_sync(std::string_view project_id,
                                                                        std::string_view query);

}  // namespace quillary
