#pragma once
// The GTK side of `Host`: windows with one web view each, events into pages, dialogs, displays.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "main/dialog_answers.hpp"
#include "main/host.hpp"

namespace quillary {
class App;
}

namespace quillary::shell {

class GtkHost final : public Host {
 public:
  GtkHost(GtkApplication* application, bool automation);
  ~GtkHost() override;

  void attach(App& app) { app_ = &app; }
  // Lets a WebDriver session drive the main window's web view.
  void enable_automation();
  bool automated() const { return automation_; }
  // Files released over a window at a point in the window's own logical coordinates.
  void deliver_drop(GtkWindow* window, const std::vector<std::string>& paths, double x, double y);
  // The test rig's drop (it has no X drag source): files released where the pointer is over "main".
  void drop_at_pointer(const std::vector<std::string>& paths);
  // The main loop has ended: every open file dialog counts as cancelled, and so does any asked for later.
  void close_dialogs();

  void post_to_main(std::function<void()> task) override;
  void emit(std::string_view window, std::string_view event, const nlohmann::json& payload) override;
  void emit_reported(std::string_view window, std::string_view event, const nlohmann::json& payload,
                     std::function<void(std::string)> failed) override;
  void set_dark_chrome(bool dark) override;
  void set_menu_language(std::string_view language) override;
  std::expected<void, std::string> open_window(const WindowOptions& options) override;
  bool window_exists(std::string_view label) override;
  std::optional<bool> window_focused(std::string_view label) override;
  void close_window(std::string_view label) override;
  std::expected<std::vector<DisplayInfo>, std::string> displays() override;
  std::optional<std::string> choose_open_file(const FileDialog& dialog, const std::vector<FileFilter>& filters) override;
  std::optional<std::string> choose_save_file(const FileDialog& dialog, const std::string& suggested_name,
                                              const std::vector<FileFilter>& filters) override;
  std::optional<std::string> choose_folder(const FileDialog& dialog) override;

  WebKitWebView* view(std::string_view label);
  GtkWindow* window(std::string_view label);
  GtkWindow* focused_window();

 private:
  struct Window {
    GtkWindow* window;
    WebKitWebView* view;
    // Until its page has loaded, events for it wait here: a script run earlier finds no page to take it.
    bool loaded = false;
    std::vector<std::function<void()>> waiting;
  };
  enum class Choice { Open, Save, Folder };

  std::optional<std::string> choose(Choice choice, const FileDialog& dialog, const std::string& suggested_name,
                                    const std::vector<FileFilter>& filters);
  void on_message(WebKitWebView* view, JSCValue* message, WebKitScriptMessageReply* reply);
  void on_window_op(WebKitWebView* view, JSCValue* message);
  void forget(GtkWindow* window);
  // Runs `task` once the window's page has loaded (at once if it has, or if the window is gone).
  void when_loaded(std::string_view label, std::function<void()> task);
  void on_loaded(WebKitWebView* view);
  void install_drop_target(GtkWindow* window);
  std::string label_of(WebKitWebView* view) const;

  GtkApplication* application_;
  App* app_ = nullptr;
  WebKitWebContext* context_;
  bool automation_;
  std::map<std::string, Window, std::less<>> windows_;
  std::map<std::string, bool, std::less<>> intercept_close_;
  DialogAnswers dialog_answers_;
};

}  // namespace quillary::shell
