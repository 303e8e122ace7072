/*
 * Holds the latest publication with a version counter and resumes waiters when it changes. The
 * setters share change, which updates the value and detaches the waiters under the mutex, then
 * posts their timer cancellations. A reader passes the version it last saw to async_wait_change,
 * so a change made in between completes the wait at once.
 */
#include "lan_scene/publication.hpp"

#include <boost/asio/post.hpp>

namespace quillary {

PublicationChannel::Reading PublicationChannel::read() const {
  std::lock_guard lock(mutex_);
  return {value_, version_};
}

template <class Change>
void PublicationChannel::change(Change&& apply) {
  std::list<std::shared_ptr<Waiter>> woken;
  {
    std::lock_guard lock(mutex_);
    // False means nothing changed: the version stays and nobody wakes.
    if (!apply(value_)) return;
    ++version_;
    // After the swap the saved positions point into woken, so the handlers must not erase them
    // from waiters_.
    for (auto& waiter : waiters_) waiter->listed = false;
    woken.swap(waiters_);
  }
  // Cancelling the timer on its own strand makes its handler run at once; the handler resumes.
  for (auto& waiter : woken) boost::asio::post(waiter->timer.get_executor(), [waiter] { waiter->timer.cancel(); });
}

void PublicationChannel::set_revision(std::uint64_t revision) {
  change([&](std::optional<Publication>& value) {
    // Once ended, the value stays empty and later revisions are ignored.
    if (!value || value->revision == revision) return false;
    value->revision = revision;
    return true;
  });
}

void PublicationChannel::raise_comment_id(std::uint64_t id) {
  change([&](std::optional<Publication>& value) {
    if (!value || value->comment_id >= id) return false;
    value->comment_id = id;
    return true;
  });
}

void PublicationChannel::end() {
  change([](std::optional<Publication>& value) {
    if (!value) return false;
    value.reset();
    return true;
  });
}

void PublicationChannel::async_wait_change(boost::asio::any_io_executor executor, std::uint64_t seen_version,
                                           std::chrono::steady_clock::duration timeout, std::function<void()> done) {
  auto waiter = std::make_shared<Waiter>(executor, std::move(done));
  {
    std::lock_guard lock(mutex_);
    // Tested under the mutex that change takes, so a change either shows here or finds the waiter
    // listed.
    if (version_ == seen_version) {
      waiter->position = waiters_.insert(waiters_.end(), waiter);
      waiter->listed = true;
      waiter->timer.expires_after(timeout);
      // Runs once: on expiry, or when a change cancels the timer.
      waiter->timer.async_wait([this, waiter](const boost::system::error_code&) {
        {
          std::lock_guard relock(mutex_);
          // Still listed means the timeout came first.
          if (waiter->listed) waiters_.erase(waiter->position);
          waiter->listed = false;
        }
        // Called after the lock is released, so it may use the channel again.
        auto resume = std::move(waiter->done);
        resume();
      });
      return;
    }
  }
  boost::asio::post(executor, std::move(waiter->done));
}

}  // namespace quillary
