/*
 * Carries a page's commands from message to reply and turns host events into window events.
 * receive and invoke_with_body build the arguments and pass them to invoke, which picks where the
 * command runs; run then checks, decodes and executes it. Replies of background commands return to
 * the main thread, and for messages ReplyOrder holds back those that must keep the window's order.
 */
#include "main/app.hpp"

#include <cstdio>
#include <filesystem>
#include <fmt/format.h>

#include <boost/asio/post.hpp>

#include "files/incoming.hpp"
#include "main/command_bodies.hpp"
#include "net/descriptor_limit.hpp"
#include "settings/app_settings.hpp"
#include "settings/settings_window.hpp"
#include "text/utf8.hpp"

namespace quillary {

App::App(Host& host_)
    : host(host_),
      // Parse tasks may finish while the App is being destroyed: they reach the host, never the App.
      requests([&host_](RequestQueue::Task task) { host_.post_to_main(std::move(task)); },
               [this](RequestQueue::Task task) { boost::asio::post(runtime.tasks, std::move(task)); }) {
  register_command_bodies(*this);
}

// Both servers stop before the runtime does; neither waits for its peers.
App::~App() {
  bridge.shutdown();
  // The session is shared state, so it is released under its own mutex.
  std::lock_guard lock(presentation.mutex);
  presentation.session.reset();
}

Reply App::run(const CommandSpec& spec, const std::string& window, json args) {
  const Commands::Entry* entry = commands.find(spec.name);
  std::optional<Args> decoded;
  // A precheck needs decoded arguments and its refusal comes before the window's. Without one the
  // window is checked first, so a wrong window is refused before its arguments are looked at.
  if (entry && entry->precheck) {
    auto d = decode_args(spec, std::move(args));
    if (!d) return std::unexpected(d.error());
    if (auto refusal = entry->precheck(*d)) return std::unexpected(*refusal);
    decoded = std::move(*d);
  }
  if (auto refusal = check_window(spec, window)) return std::unexpected(*refusal);
  // args was moved from if the precheck ran, so it may be decoded only when that step was skipped.
  if (!decoded) {
    auto d = decode_args(spec, std::move(args));
    if (!d) return std::unexpected(d.error());
    decoded = std::move(*d);
  }
  // A body arrives as bytes; a message's strings were UTF-8 already.
  if (!spec.body_arg.empty())
    if (const json& body = decoded->value(spec.body_arg); body.is_string() && !valid_utf8(body.get_ref<const std::string&>()))
      return std::unexpected("stream did not contain valid UTF-8");
  // A known command with no registered body gets this far, so window and argument errors are
  // reported ahead of it.
  if (!entry) return std::unexpected(fmt::format("command {} is not available in this build", spec.name));
  Result result;
  try {
    // An exception from a body becomes an error reply; otherwise it would escape and the page
    // would get no answer.
    result = entry->body(Call{window, std::move(*decoded), *this});
  } catch (const std::exception& e) {
    result = std::unexpected(std::string(e.what()));
  }
  if (!result) return std::unexpected(result.error());
  return result_to_text(*result);
}

void App::invoke(std::string window, std::string name, json args, std::function<void(Reply)> reply) {
  const CommandSpec* spec = find_command(name);
  if (!spec) {
    reply(std::unexpected(fmt::format("command {} not found", name)));
    return;
  }
  if (spec->runs == Runs::Sync) {
    // Runs on the calling thread and replies before invoke returns.
    reply(run(*spec, window, std::move(args)));
    return;
  }
  auto task = [this, spec, window = std::move(window), args = std::move(args), reply = std::move(reply)]() mutable {
    auto answer = run(*spec, window, std::move(args));
    // The work ran on a pool thread, but the reply callback is called on the main one.
    host.post_to_main([reply = std::move(reply), answer = std::move(answer)]() mutable { reply(std::move(answer)); });
  };
  if (spec->runs == Runs::Serial) {
    // The first call of a serial command creates its line and later calls reuse it, so they queue
    // on one executor while other commands have their own.
    auto [line, _] = serial_.try_emplace(spec->name, runtime.tasks.get_executor());
    return boost::asio::post(line->second, std::move(task));
  }
  boost::asio::post(runtime.tasks, std::move(task));
}

void App::receive(std::string window, std::string text, std::function<void(Reply)> reply) {
  requests.push(std::move(text), [this, window = std::move(window), reply = std::move(reply)](json request) mutable {
    const bool named = request.is_object() && request.contains("command") && request["command"].is_string();
    const CommandSpec* spec = named ? find_command(request["command"].get_ref<const std::string&>()) : nullptr;
    // Serial commands run off the main thread, yet they and the synchronous ones answer in the
    // order the window asked, as if all of them ran on it.
    if (!spec || spec->runs != Runs::Async) reply = reply_order_[window].ticket(std::move(reply));
    // Sent through the ticket taken above, as an unknown name is too, so an error keeps its place
    // among the replies.
    if (!named) return reply(std::unexpected("invalid command message"));
    json args = request.contains("args") ? std::move(request["args"]) : json::object();
    invoke(std::move(window), request["command"].get<std::string>(), std::move(args), std::move(reply));
  });
}

void App::invoke_with_body(std::string window, std::string name, std::string_view args_text, std::string body,
                           std::function<void(Reply)> reply) {
  const CommandSpec* spec = find_command(name);
  if (!spec || spec->body_arg.empty()) return reply(std::unexpected(fmt::format("command {} takes no body", name)));
  // With exceptions off, broken JSON gives a discarded value; that is no object, so the next test
  // refuses it.
  json args = args_text.empty() ? json::object() : json::parse(args_text, nullptr, false);
  // The body argument may come only from the body, never from the message as well.
  if (!args.is_object() || args.contains(spec->body_arg)) return reply(std::unexpected("invalid command message"));
  args[std::string(spec->body_arg)] = std::move(body);
  invoke(std::move(window), std::move(name), std::move(args), std::move(reply));
}

std::string reply_text(const Reply& result) {
  if (!result)
    // An error text from the system may not be UTF-8; it is never worth ending the process for.
    return json{{"error", result.error()}}.dump(-1, ' ', false, json::error_handler_t::replace);
  std::string text;
  // The result is JSON text already and is spliced in unparsed. The 10 extra bytes are the 9 of
  // {"value": and the closing brace.
  text.reserve(result->size() + 10);
  text.append("{\"value\":").append(*result).push_back('}');
  return text;
}

// Reserves a place in line at once and returns the callback that fills it. If B answers before an
// earlier A, B is stored and nothing is sent; A's answer then releases A and B in that order. A
// ticket that is never answered would hold back all later ones. The slots have no lock, so answers
// must come in on one thread.
std::function<void(Reply)> App::ReplyOrder::ticket(std::function<void(Reply)> reply) {
  auto slot = std::make_shared<Slot>(Slot{std::nullopt, std::move(reply)});
  slots_.push_back(slot);
  return [this, slot](Reply answer) {
    slot->answer = std::move(answer);
    while (!slots_.empty() && slots_.front()->answer) {
      // Taken off the queue before its reply runs, so a reply that adds or answers a ticket finds
      // the queue consistent.
      auto first = std::move(slots_.front());
      slots_.pop_front();
      first->reply(std::move(*first->answer));
    }
  };
}

std::expected<void, std::string> App::open_settings_window() {
  return host.open_window(settings_window_options());
}

void App::on_menu(std::string_view id) {
  if (id == "settings") {
    (void)open_settings_window();
    return;
  }
  // The settings window takes this key only while it has the focus; otherwise the main window gets
  // it as a menu event.
  if (id == "close-tab" && host.window_exists("settings") && host.window_focused("settings").value_or(false)) {
    host.close_window("settings");
    return;
  }
  // Zen mode and tab switching belong to the editor; their keys mean nothing in the other windows.
  if ((id == "zen" || id == "next-tab" || id == "prev-tab") && !host.window_focused("main").value_or(false)) return;
  host.emit("main", "file-menu", std::string(id));
}

void App::on_files_dropped(const std::vector<std::string>& paths, double x, double y,
                           std::optional<double> scale_factor) {
  namespace fs = std::filesystem;
  std::vector<std::string> kept;
  for (const auto& path : paths) {
    std::error_code ec;
    fs::path canonical = fs::canonical(path, ec);
    // Missing paths and folders are skipped without an error, and the remaining files still go
    // through.
    if (ec || !fs::is_regular_file(canonical, ec)) continue;
    kept.push_back(canonical.string());
  }
  // Granted before the event is sent, so the page may open the files as soon as it hears of them.
  files.grant_all(kept);
  // A missing, zero or negative factor counts as 1, which also avoids dividing by zero. At factor
  // 2 a drop at x = 300 is reported at 150.
  const double scale = scale_factor.value_or(1.0) > 0 ? scale_factor.value_or(1.0) : 1.0;
  host.emit("main", "files-dropped", json::array({kept, x / scale, y / scale}));
}

void App::on_window_destroyed(std::string_view label) {
  if (label == "audience") host.emit("main", "audience-closed", nullptr);
}

void App::on_open_documents(const std::vector<std::string>& uris) { receive_documents(*this, uris); }

void App::on_setup() {
  net::raise_descriptor_limit();
  // Settings that cannot be loaded give way to the defaults, so startup goes on.
  apply_to_chrome(*this, load_settings().value_or(AppSettings{}));
  // A bridge that fails to start is only logged; the editor runs without it.
  if (auto started = start_bridge(*this); !started) {
    std::fprintf(stderr, "[Quillary MCP] %s\n", started.error().c_str());
    std::fflush(stderr);
  }
}

// The destructor calls shutdown too, so it has to accept a second call.
void App::on_exit() { bridge.shutdown(); }

}  // namespace quillary
