#pragma once
// The state of live shows: at most one `Session` per process, guarded by one mutex.
// Lock order: `mutex` first, then at most one of the session's inner locks (see ShowState).
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "present/audience_server.hpp"
#include "present/show_state.hpp"

namespace quillary {

// One running show. Dropping it ends the show: the running flag clears, a LAN scene's
// publication ends (waiting polls answer 403 at once) and its server stops.
class Session {
 public:
  explicit Session(std::shared_ptr<ShowState> state) : state_(std::move(state)) {}
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& id() const { return state_->id; }
  ShowState& state() { return *state_; }
  bool is_lan() const { return state_->scene != nullptr; }
  std::optional<std::string> invitation() const;
  void attach_server(std::unique_ptr<AudienceServer> server) { server_ = std::move(server); }

 private:
  std::shared_ptr<ShowState> state_;
  std::unique_ptr<AudienceServer> server_;
};

class Presentation {
 public:
  std::mutex mutex;
  std::unique_ptr<Session> session;  // guarded by `mutex`
};

}  // namespace quillary
