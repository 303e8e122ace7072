/*
 * Lets a test play the main thread. Code under test posts tasks from any thread, and they wait in
 * a queue until the test runs them while waiting for a condition. Events, tasks and dialog records
 * share one mutex; the window map, chrome and menu fields take no lock, so they belong to one
 * thread at a time. Answers for dialogs have to be queued before the dialog opens.
 */
#pragma once
// A Host without a display: records events and windows, runs main-thread tasks on demand.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "main/host.hpp"

namespace quillary::testing {

struct SentEvent {
  std::string window, event;
  nlohmann::json payload;
};

class FakeHost : public Host {
 public:
  void post_to_main(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_all();
  }

  // Runs posted tasks until `done` holds or the time is up; true when it holds.
  template <class Pred>
  bool run_until(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    // One deadline covers the whole wait; it does not start again with each task.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::unique_lock lock(mutex_);
      // Only a posted task wakes this wait. A condition that comes true without one is noticed at
      // the deadline, by the last check here.
      if (!posted_.wait_until(lock, end, [&] { return !tasks_.empty(); })) return done();
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      // The task runs unlocked because it may post or emit, which take the same mutex, and a
      // std::mutex cannot be locked twice by one thread.
      lock.unlock();
      task();
    }
    return true;
  }

  void set_dark_chrome(bool dark) override { dark_chrome = dark; }
  void set_menu_language(std::string_view language) override { menu_language = language; }

  void emit(std::string_view window, std::string_view event, const nlohmann::json& payload) override {
    std::lock_guard lock(mutex_);
    events.push_back({std::string(window), std::string(event), payload});
  }

  void emit_reported(std::string_view window, std::string_view event, const nlohmann::json& payload,
                     std::function<void(std::string)> failed) override {
    // The failure is reported before this returns, and the event is not recorded.
    if (emit_failure) return failed(*emit_failure);
    emit(window, event, payload);
  }

  std::expected<void, std::string> open_window(const WindowOptions& options) override {
    if (fail_window_open) return std::unexpected("window failed");
    // Opening a label again keeps the first options and counts as raising the window, so a test
    // that expects new options must remove the old window first.
    auto [it, created] = windows.try_emplace(options.label, options);
    if (!created) ++raised[options.label];
    return {};
  }
  bool window_exists(std::string_view label) override { return windows.contains(std::string(label)); }
  std::optional<bool> window_focused(std::string_view label) override {
    // No value means there is no such window, which differs from false for one without focus.
    if (!window_exists(label)) return std::nullopt;
    return focused == label;
  }
  void close_window(std::string_view label) override { windows.erase(std::string(label)); }
  std::expected<std::vector<DisplayInfo>, std::string> displays() override { return display_list; }

  std::optional<std::string> choose_open_file(const FileDialog& dialog, const std::vector<FileFilter>&) override {
    shown(dialog);
    return next_choice();
  }
  std::optional<std::string> choose_save_file(const FileDialog& dialog, const std::string& name,
                                              const std::vector<FileFilter>& filters) override {
    shown(dialog);
    std::lock_guard lock(mutex_);
    suggested_names.push_back(name);
    save_filters.push_back(filters);
    // The mutex is already held here, so this calls the variant that does not lock.
    return pop_choice();
  }
  std::optional<std::string> choose_folder(const FileDialog& dialog) override {
    shown(dialog);
    return next_choice();
  }
  std::vector<FileDialog> dialogs_opened() {
    std::lock_guard lock(mutex_);
    return dialogs;
  }

  // Returns a copy made under the lock, so a test can walk through it while other threads still
  // emit.
  std::vector<SentEvent> sent() {
    std::lock_guard lock(mutex_);
    return events;
  }

  std::map<std::string, WindowOptions> windows;
  std::map<std::string, int> raised;
  std::string focused;
  std::optional<bool> dark_chrome;  // unset until the core chooses
  std::string menu_language;        // empty until the core chooses
  bool fail_window_open = false;
  std::optional<std::string> emit_failure;  // set: events a caller waits on cannot reach the page
  std::vector<DisplayInfo> display_list;
  std::deque<std::optional<std::string>> choices;  // answers for the next dialogs
  std::vector<std::string> suggested_names;
  std::vector<FileDialog> dialogs;  // every dialog shown, as it opened
  std::vector<std::vector<FileFilter>> save_filters;
  int dialogs_shown = 0;

 private:
  void shown(const FileDialog& dialog) {
    std::lock_guard lock(mutex_);
    dialogs.push_back(dialog);
  }
  std::optional<std::string> next_choice() {
    std::lock_guard lock(mutex_);
    return pop_choice();
  }
  // The caller must hold the mutex. Answers are used in the order queued; an empty queue gives no
  // value, just like a queued empty answer, and the dialog is counted either way.
  std::optional<std::string> pop_choice() {
    ++dialogs_shown;
    if (choices.empty()) return std::nullopt;
    auto choice = choices.front();
    choices.pop_front();
    return choice;
  }

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
  std::vector<SentEvent> events;
};

}  // namespace quillary::testing
