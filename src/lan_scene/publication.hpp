#pragma once
// The publication channel of a LAN show: the latest `Publication` (or none once the show ended),
// and waiters woken when it changes. A waiter holds no thread: it is a timer on an Asio executor.
// Lock: one short internal mutex, never held while a waiter's handler runs.
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>

namespace quillary {

struct Publication {
  std::uint64_t revision = 0;    // the journal's revision
  std::uint64_t comment_id = 0;  // the highest comment id announced
  bool operator==(const Publication&) const = default;
};

class PublicationChannel {
 public:
  struct Reading {
    std::optional<Publication> value;  // none: the show has ended
    std::uint64_t version;             // raised on every change
  };

  Reading read() const;
  void set_revision(std::uint64_t revision);
  void raise_comment_id(std::uint64_t id);  // only ever raises
  void end();

  // Runs `done` once on `executor`, when the value changes after `seen_version` or after
  // `timeout`. Call it from within `executor` (a strand); the channel must outlive the wait.
  void async_wait_change(boost::asio::any_io_executor executor, std::uint64_t seen_version,
                         std::chrono::steady_clock::duration timeout, std::function<void()> done);

 private:
  struct Waiter {
    Waiter(boost::asio::any_io_executor executor, std::function<void()> done_)
        : timer(std::move(executor)), done(std::move(done_)) {}
    boost::asio::steady_timer timer;
    std::function<void()> done;
    std::list<std::shared_ptr<Waiter>>::iterator position;
    bool listed = false;
  };
  template <class Change>
  void change(Change&& apply);

  mutable std::mutex mutex_;
  std::optional<Publication> value_ = Publication{};
  std::uint64_t version_ = 0;
  std::list<std::shared_ptr<Waiter>> waiters_;
};

}  // namespace quillary
