#pragma once
// What the core asks of the windowing shell. The GTK shell implements it; tests replace it.
// Every method may be called from any thread unless it says otherwise.
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "main/file_dialogs.hpp"
#include "main/window_options.hpp"

namespace quillary {

struct FileFilter {
  std::string name;                     // e.g. "Quillary 画稿"
  std::vector<std::string> extensions;  // without the dot, e.g. {"quillary", "json"}
};

struct DisplayInfo {
  std::string name;  // as the platform reports it, may be empty
  int x = 0, y = 0;  // top-left corner in physical desktop pixels
};

class Host {
 public:
  virtual ~Host() = default;

  // Runs `task` on the main thread (the GTK loop) soon; never waits.
  virtual void post_to_main(std::function<void()> task) = 0;

  // Sends a named event to one window; a missing window is ignored. Never waits for the page.
  virtual void emit(std::string_view window, std::string_view event, const nlohmann::json& payload) = 0;

  // Like `emit`, for a caller that waits on the page's answer: `failed` runs on the main thread with
  // the reason when the event cannot reach the window's page. Call on the main thread.
  virtual void emit_reported(std::string_view window, std::string_view event, const nlohmann::json& payload,
                             std::function<void(std::string reason)> failed) {
    (void)failed;
    emit(window, event, payload);
  }

  // Window management: main thread only.
  virtual std::expected<void, std::string> open_window(const WindowOptions& options) = 0;  // raises an existing one
  virtual bool window_exists(std::string_view label) = 0;
  virtual std::optional<bool> window_focused(std::string_view label) = 0;  // nullopt: unknown
  virtual void close_window(std::string_view label) = 0;

  // The native menu bar and dialogs follow the pages' light or dark appearance. Main thread only.
  virtual void set_dark_chrome(bool dark) = 0;
  // The menu bar speaks this interface language ("zh", "en", …). Main thread only.
  virtual void set_menu_language(std::string_view language) = 0;

  // The monitors in the platform's order. Main thread only.
  virtual std::expected<std::vector<DisplayInfo>, std::string> displays() = 0;

  // Native dialogs: call from a worker thread only (they wait for the user while the loop runs).
  // nullopt means the user cancelled.
  virtual std::optional<std::string> choose_open_file(const FileDialog& dialog,
                                                      const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::string> choose_save_file(const FileDialog& dialog,
                                                      const std::string& suggested_name,
                                                      const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::string> choose_folder(const FileDialog& dialog) = 0;
};

}  // namespace quillary
