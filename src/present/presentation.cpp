#include "present/presentation.hpp"

namespace quillary {

Session::~Session() {
  state_->running.store(false);
  if (state_->scene) state_->scene->publication.end();
  server_.reset();  // returns at once; the woken polls answer 403 on the server's threads
}

std::optional<std::string> Session::invitation() const {
  if (!server_) return std::nullopt;
  return "http://" + server_->address_text() + "/#" + state_->id;
}

}  // namespace quillary
