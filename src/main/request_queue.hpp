#pragma once
// The pages' requests in arrival order. A large request (a drawing being saved) is parsed on the
// task runtime so that the main thread keeps presenting frames meanwhile; the requests behind it
// wait for it, so commands still run in the order the page sent them.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace quillary {

class RequestQueue {
 public:
  using Task = std::function<void()>;
  // Texts up to this size are parsed at once on the main thread.
  static constexpr std::size_t kInlineBytes = 256 * 1024;

  // `to_main` runs a task on the main thread, `elsewhere` on another thread.
  RequestQueue(std::function<void(Task)> to_main, std::function<void(Task)> elsewhere);

  // On the main thread: `deliver` gets the parsed text (a discarded value when it is not JSON) on
  // the main thread, after every request pushed before it.
  void push(std::string text, std::function<void(nlohmann::json)> deliver);

 private:
  struct Entry {
    bool parsed = false;
    nlohmann::json request;
    std::function<void(nlohmann::json)> deliver;
  };
  struct State {
    std::deque<std::shared_ptr<Entry>> waiting;
    void drain();
  };

  std::function<void(Task)> to_main_;
  std::function<void(Task)> elsewhere_;
  // Shared with the tasks in flight, which may finish after the queue is gone.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quillary
