/*
 * Implements the commands that start, feed, watch and end the one show of the process. Handlers
 * that touch the session do so under the presentation mutex. A show takes one of two paths: a
 * network show serves a LAN scene through a server, while a local one opens an audience window on
 * this machine, and updates follow the same split. Stored comments reach the presenter as events
 * to "main".
 */
#include "present/show_commands.hpp"

#include "main/app.hpp"
#include "main/uuid.hpp"
#include "present/lan_address.hpp"
#include "present/relay_service.hpp"

namespace quillary {

namespace {

WindowOptions audience_window_options(std::optional<int> monitor) {
  return {.label = "audience", .page = "audience.html", .title = "Quillary · 观众窗口", .width = 960, .height = 600,
          .fullscreen_monitor = monitor, .menu_bar = false};
}

// The position of an entry in this array is the number start_show takes as `screen`, which it
// checks against a fresh query.
Result displays(const Call& call) {
  auto list = call.app.host.displays();
  if (!list) return std::unexpected(list.error());
  json answer = json::array();
  for (const auto& display : *list)
    answer.push_back({{"name", display.name.empty() ? "显示器" : display.name}, {"x", display.x}, {"y", display.y}});
  return answer;
}

// Builds the show in a local session and stores it last, so each early error return drops the
// session and leaves no show behind. The mutex is held throughout, so two starts cannot both pass
// the check for a running show.
Result start_show(const Call& call) {
  App& app = call.app;
  std::lock_guard lock(app.presentation.mutex);
  if (app.presentation.session) return std::unexpected("请先结束当前演示");
  const bool network = call.args.boolean("network");
  auto state = std::make_shared<ShowState>();
  state->id = new_uuid();
  if (network) {
    state->scene = std::make_shared<LanScene>();
    // Set before the server starts, because the server's threads call it. It takes no presentation
    // mutex and holds the host by reference, so the host must outlive the show's state.
    state->on_viewer_comment = [&host = app.host](const ViewerComment& comment) {
      host.emit("main", "viewer-comment", json::parse(to_json(comment).dump()));
    };
  }
  auto session = std::make_unique<Session>(state);
  if (network) {
    auto address = local_network_address();
    if (!address) return std::unexpected(address.error());
    auto server = AudienceServer::start(app.runtime.network.get_executor(), state, *address);
    if (!server) return std::unexpected(server.error());
    session->attach_server(std::move(*server));
  } else {
    std::optional<int> monitor;
    // A missing or negative index, one past the end, or a failed display query leaves `monitor`
    // empty instead of failing the start. With two displays, 0 and 1 are accepted and 2 is not.
    if (auto screen = call.args.opt_int("screen"); screen && *screen >= 0) {
      auto list = app.host.displays();
      if (list && static_cast<std::uint64_t>(*screen) < list->size()) monitor = static_cast<int>(*screen);
    }
    if (auto opened = app.host.open_window(audience_window_options(monitor)); !opened)
      return std::unexpected(opened.error());
  }
  json started{{"id", session->id()}, {"invitation", nullptr}};
  // Stays null for a local show, which has no server attached.
  if (auto invitation = session->invitation()) started["invitation"] = *invitation;
  app.presentation.session = std::move(session);
  return started;
}

Result stop_show(const Call& call) {
  App& app = call.app;
  {
    // Dropping the session ends the show without waiting for its viewers.
    std::lock_guard lock(app.presentation.mutex);
    app.presentation.session.reset();
  }
  // The mutex is already released here. A network show opens no such window, hence the check.
  if (app.host.window_exists("audience")) app.host.close_window("audience");
  return nullptr;
}

Result show_stats(const Call& call) {
  App& app = call.app;
  std::lock_guard lock(app.presentation.mutex);
  if (!app.presentation.session) return nullptr;
  return json{{"viewerCount", app.presentation.session->state().viewers.count(ViewerMap::Clock::now())}};
}

Result post_host_comment(const Call& call) {
  App& app = call.app;
  std::lock_guard lock(app.presentation.mutex);
  if (!app.presentation.session) return std::unexpected("当前未在演示中");
  ShowState& state = app.presentation.session->state();
  // A value that is not a boolean counts as true.
  const json& danmaku = call.args.value("danmaku");
  auto stored = state.comments.store(call.args.str("text"), std::nullopt, danmaku.is_boolean() ? danmaku.get<bool>() : true,
                                     true);
  // Text that is empty after trimming is dropped without an error.
  if (!stored) return nullptr;
  if (state.scene) state.scene->publication.raise_comment_id(stored->id);
  app.host.emit("main", "viewer-comment", json::parse(to_json(*stored).dump()));
  return nullptr;
}

// Waits for the mutex that start_show holds until the session is stored, so a window that loads
// quickly still finds its show.
Result audience_ready(const Call& call) {
  App& app = call.app;
  std::lock_guard lock(app.presentation.mutex);
  if (auto& session = app.presentation.session; session && !session->is_lan())
    app.host.emit("main", "audience-ready", session->id());
  return nullptr;
}

Result publish_audience_update(const Call& call) {
  App& app = call.app;
  std::lock_guard lock(app.presentation.mutex);
  auto& session = app.presentation.session;
  if (!session || call.args.str("id") != session->id()) return nullptr;  // an update of an ended show
  if (session->is_lan()) {
    if (auto error = session->state().scene->publish(call.args.value("update"))) return std::unexpected(*error);
    return nullptr;
  }
  app.host.emit("audience", "audience-update", call.args.value("update"));
  return nullptr;
}

// The public relay's base URL for the page, or empty text when this build has none.
Result relay_url(const Call&) {
  const auto& relay = relay_service();
  return relay ? relay->base : std::string();
}

}  // namespace

void register_show_commands(App& app) {
  app.commands.define("displays", displays);
  app.commands.define("start_show", start_show);
  app.commands.define("stop_show", stop_show);
  app.commands.define("show_stats", show_stats);
  app.commands.define("post_host_comment", post_host_comment);
  app.commands.define("audience_ready", audience_ready);
  app.commands.define("publish_audience_update", publish_audience_update);
  app.commands.define("relay_url", relay_url);
}

}  // namespace quillary
