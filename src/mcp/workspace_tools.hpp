#pragma once
// The tools that run natively against the document store.
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace quillary {

class App;

using ToolValue = std::expected<nlohmann::json, std::string>;

ToolValue file_search_tool(App& app, const nlohmann::json& arguments);
ToolValue workspace_list_tool(App& app);
ToolValue workspace_create_tool(App& app, const nlohmann::json& arguments);
// Links (`link` true) or unlinks a folder.
ToolValue workspace_link_tool(App& app, const nlohmann::json& arguments, bool link);
// For "file_manage" with action "open": grants the path so the page's open command may read it.
std::expected<void, std::string> admit_file_to_open(App& app, const nlohmann::json& arguments);

}  // namespace quillary
