#include "mcp/workspace_store.hpp"

namespace quillary {

namespace {
// The document store is not part of this build yet.
constexpr const char* kUnavailable = "工作区存储尚不可用";
}  // namespace

std::expected<nlohmann::json, std::string> store_list_projects(App&) { return std::unexpected(kUnavailable); }
std::expected<nlohmann::json, std::string> store_create_project(App&, const std::string&) {
  return std::unexpected(kUnavailable);
}
std::expected<nlohmann::json, std::string> store_link_folder(App&, const std::string&, const std::string&) {
  return std::unexpected(kUnavailable);
}
std::expected<nlohmann::json, std::string> store_unlink_folder(App&, const std::string&, const std::string&) {
  return std::unexpected(kUnavailable);
}
std::expected<std::vector<std::string>, std::string> store_find_drawings(App&, const std::string&, const std::string&) {
  return std::unexpected(kUnavailable);
}
std::expected<std::string, std::string> store_allow_file(App&, const std::string&) {
  return std::unexpected(kUnavailable);
}

}  // namespace quillary
