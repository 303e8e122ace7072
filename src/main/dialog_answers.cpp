/*
 * Lets worker threads sleep until a dialog's answer arrives from another thread. open hands out a
 * Wait, answer fills it and wait_for returns its content; one mutex and one condition variable
 * serve all waits.
 */
#include "main/dialog_answers.hpp"

namespace quillary {

std::shared_ptr<DialogAnswers::Wait> DialogAnswers::open() {
  std::lock_guard lock(mutex_);
  if (closed_) return nullptr;
  // Only weak pointers are kept, so waits their holders have dropped are cleared out here.
  std::erase_if(open_, [](const std::weak_ptr<Wait>& w) { return w.expired(); });
  auto wait = std::make_shared<Wait>();
  open_.push_back(wait);
  return wait;
}

void DialogAnswers::answer(const std::shared_ptr<Wait>& wait, Answer answer) {
  {
    std::lock_guard lock(mutex_);
    if (wait->done) return;
    wait->done = true;
    wait->answer = std::move(answer);
  }
  answered_.notify_all();
}

// Needs a non-null wait, so callers must test what open returned.
DialogAnswers::Answer DialogAnswers::wait_for(const std::shared_ptr<Wait>& wait) {
  std::unique_lock lock(mutex_);
  // Every answer wakes all sleepers; the predicate sends back those whose own wait is not done.
  answered_.wait(lock, [&] { return wait->done; });
  return wait->answer;
}

void DialogAnswers::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (const auto& weak : open_)
      if (auto wait = weak.lock(); wait && !wait->done) wait->done = true;  // cancelled
    open_.clear();
  }
  answered_.notify_all();
}

}  // namespace quillary
