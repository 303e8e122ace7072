#pragma once
// Routing of one tool call: workspace tools run here, canvas, file and show tools go to the page.
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace quillary {

class App;

std::expected<nlohmann::json, std::string> execute_tool(App& app, const std::string& name,
                                                        const nlohmann::json& arguments);

}  // namespace quillary
