#pragma once
// Large results a page collects as bytes through its own scheme instead of a script string: a
// command keeps them under a one-time token for the window that asked, the page fetches them once.
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quillary {

class Handouts {
 public:
  // Keeps `bytes` for `window`; gives the token that collects them. Any thread.
  std::string give(std::string window, std::string bytes);
  // The bytes of `token` if `window` was given them and has not collected them yet; they are
  // dropped either way. Any thread.
  std::optional<std::string> take(std::string_view window, std::string_view token);

  // A page collects its bytes at once; these bounds only keep uncollected ones from piling up.
  static constexpr std::size_t kMaxWaiting = 4;
  static constexpr std::chrono::seconds kLifetime{120};

 private:
  struct Entry {
    std::string window, token, bytes;
    std::chrono::steady_clock::time_point given;
  };
  std::mutex mutex_;
  std::deque<Entry> waiting_;
};

}  // namespace quillary
