#pragma once
// The automation bridge: a loopback endpoint that assistants' proxies reach.
#include <expected>
#include <string>

namespace quillary {

class App;

class McpBridge {
 public:
  // Deletes the discovery file; safe to call when the bridge never started.
  void shutdown();
};

// Starts the bridge for the running application; an error text when it cannot.
std::expected<void, std::string> start_bridge(App& app);

}  // namespace quillary
