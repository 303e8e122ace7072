#pragma once
// What a running show shares with its LAN server: the running flag, viewers, comments and, for a
// LAN show, the scene. Lock order: the `Presentation` mutex first, then at most one of the inner
// locks (viewer map, comment list, journal, publication channel).
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "lan_scene/lan_scene.hpp"
#include "present/comment_rate.hpp"
#include "present/comments.hpp"
#include "present/viewers.hpp"

namespace quillary {

struct ShowState {
  std::string id;  // the session id, also the LAN access token
  std::atomic<bool> running{true};
  ViewerMap viewers;
  CommentStore comments;
  CommentRate comment_rate;
  std::shared_ptr<LanScene> scene;  // LAN shows only
  // Tells the presenter of a stored viewer comment; called from server threads.
  std::function<void(const ViewerComment&)> on_viewer_comment;
};

}  // namespace quillary
