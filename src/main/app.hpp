#pragma once
// The application core: the three process-wide state objects, the command table's bodies, the
// task runtime and the routing of menu, window and application events. It reaches windows only
// through `Host`, so everything here runs without a display.
#include <expected>
#include <deque>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/strand.hpp>

#include "files/files.hpp"
#include "main/file_dialogs.hpp"
#include "main/commands.hpp"
#include "main/handouts.hpp"
#include "main/host.hpp"
#include "main/request_queue.hpp"
#include "main/runtime.hpp"
#include "mcp/bridge.hpp"
#include "present/presentation.hpp"

namespace quillary {

// What a page receives: the result as JSON text, or the error text.
using Reply = std::expected<std::string, std::string>;
// A reply as the page reads it: {"value": …} or {"error": "…"}.
std::string reply_text(const Reply& reply);

class App {
 public:
  explicit App(Host& host);
  ~App();

  Host& host;
  Files files;
  Presentation presentation;
  McpBridge bridge;
  Commands commands;
  Handouts handouts;
  FileDialogs file_dialogs{FileDialogs::system_defaults()};

  // Runs one command invocation from window `window`. `reply` runs on the main thread:
  // at once for synchronous commands, later for asynchronous ones.
  void invoke(std::string window, std::string name, json args, std::function<void(Reply)> reply);

  // Like `invoke` for a command with a body argument: `args_text` is the JSON object of its other
  // arguments, `body` the bytes of that one, as a page sent them through its scheme.
  void invoke_with_body(std::string window, std::string name, std::string_view args_text, std::string body,
                        std::function<void(Reply)> reply);

  // A page's request as sent, {"command": name, "args": {...}}, from window `window`: invoked in
  // the order the window's requests arrived. Called on the main thread.
  void receive(std::string window, std::string text, std::function<void(Reply)> reply);

  // Event routing, called by the shell on the main thread.
  void on_menu(std::string_view id);
  void on_files_dropped(const std::vector<std::string>& paths, double x, double y,
                        std::optional<double> scale_factor);
  void on_window_destroyed(std::string_view label);
  void on_open_documents(const std::vector<std::string>& uris);
  void on_setup();
  void on_exit();

  std::expected<void, std::string> open_settings_window();

  // Declared last so its threads stop before the state they use goes away.
  Runtime runtime;

 private:
  Reply run(const CommandSpec& spec, const std::string& window, json args);

  // Answers of one window's synchronous and serial commands, released in the order asked. Main thread only.
  class ReplyOrder {
   public:
    std::function<void(Reply)> ticket(std::function<void(Reply)> reply);

   private:
    struct Slot {
      std::optional<Reply> answer;
      std::function<void(Reply)> reply;
    };
    std::deque<std::shared_ptr<Slot>> slots_;
  };

  RequestQueue requests;
  std::map<std::string, ReplyOrder, std::less<>> reply_order_;
  // Each serial command's calls, one after the other on the task runtime. Main thread only.
  std::map<std::string_view, boost::asio::strand<boost::asio::thread_pool::executor_type>, std::less<>> serial_;
};

}  // namespace quillary
