#pragma once

namespace quillary {

class App;

// "mcp_status" and "mcp_reply".
void register_mcp_commands(App& app);

}  // namespace quillary
