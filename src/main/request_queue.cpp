#include "main/request_queue.hpp"

#include <utility>

namespace quillary {

namespace {

// A text that cannot be parsed, for whatever reason (memory included), counts as not JSON: the
// caller answers it with an error instead of the process ending.
nlohmann::json parse(const std::string& text) {
  try {
    return nlohmann::json::parse(text, nullptr, false);
  } catch (const std::exception&) {
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
}

}  // namespace

RequestQueue::RequestQueue(std::function<void(Task)> to_main, std::function<void(Task)> elsewhere)
    : to_main_(std::move(to_main)), elsewhere_(std::move(elsewhere)) {}

void RequestQueue::push(std::string text, std::function<void(nlohmann::json)> deliver) {
  if (text.size() <= kInlineBytes && state_->waiting.empty()) return deliver(parse(text));
  auto entry = std::make_shared<Entry>();
  entry->deliver = std::move(deliver);
  state_->waiting.push_back(entry);
  if (text.size() <= kInlineBytes) {
    entry->request = parse(text);
    entry->parsed = true;
    return;
  }
  elsewhere_([state = state_, entry, text = std::move(text), to_main = to_main_]() mutable {
    entry->request = parse(text);
    text = {};
    to_main([state = std::move(state), entry = std::move(entry)] {
      entry->parsed = true;
      state->drain();
    });
  });
}

void RequestQueue::State::drain() {
  while (!waiting.empty() && waiting.front()->parsed) {
    auto entry = std::move(waiting.front());
    waiting.pop_front();
    entry->deliver(std::move(entry->request));
  }
}

}  // namespace quillary
