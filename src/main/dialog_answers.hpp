#pragma once
// The answers of native dialogs that worker threads wait for. The dialogs live on the main loop;
// once that loop has ended no dialog can answer, so closing ends every wait as a cancel and a
// dialog asked for afterwards is cancelled before it opens. Quitting never waits on a dialog.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillary {

class DialogAnswers {
 public:
  using Answer = std::optional<std::string>;  // nullopt: cancelled
  struct Wait;

  // A new wait, or nullptr once closed.
  std::shared_ptr<Wait> open();
  // The first answer of a wait counts; later ones are ignored.
  void answer(const std::shared_ptr<Wait>& wait, Answer answer);
  // Blocks until the wait is answered or the answers are closed.
  Answer wait_for(const std::shared_ptr<Wait>& wait);
  // Cancels every open wait and every later one.
  void close();

 private:
  std::mutex mutex_;
  std::condition_variable answered_;
  bool closed_ = false;
  std::vector<std::weak_ptr<Wait>> open_;
};

struct DialogAnswers::Wait {
  bool done = false;
  Answer answer;
};

}  // namespace quillary
