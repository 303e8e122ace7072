/*
 * Opens GTK windows that each hold one WebKit view on a built-in page, and carries traffic between
 * those pages and the application. open_window ties everything together: it records the window and
 * view in windows_, which the label lookups, event delivery and message handlers share. Commands
 * arrive through on_message and are answered asynchronously, while window operations arrive
 * through on_window_op without an answer. Events to a page wait in its windows_ entry until
 * on_loaded releases them. However a window ends, its destroy signal leads to forget, which clears
 * its state. The application must be attached before pages can use commands or native requests.
 */
#include "shell/gtk_host.hpp"

#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "assets/web_assets.hpp"
#include "main/app.hpp"
#include "main/menu.hpp"
#include "shell/downloads.hpp"
#include "shell/menu_bar.hpp"
#include "shell/native_requests.hpp"
#include "shell/page_scheme.hpp"

namespace quillary::shell {

namespace {

constexpr std::string_view kAppOrigin = "quillary://app/";
// Files the pages hand out as downloads (exported pictures) are blobs of their own origin; a page
// never shows one in its window.
constexpr std::string_view kAppBlobs = "blob:quillary://app/";

struct Task {
  std::function<void()> run;
};

// Takes ownership of the Task that post_to_main allocated and frees it on return. G_SOURCE_REMOVE
// makes it run once; keeping the source would call it again with freed data.
gboolean run_task(gpointer data) {
  std::unique_ptr<Task> task(static_cast<Task*>(data));
  task->run();
  return G_SOURCE_REMOVE;
}

// Judges the page the view shows now, so the answer can change as it navigates. A view without an
// address counts as foreign.
bool from_app_origin(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri && std::string_view(uri).starts_with(kAppOrigin);
}

// Links to the web leave the application for the default browser; pages never navigate away.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // This test must come first: a response decision is not a navigation decision, so the cast below
  // would not fit it. FALSE leaves the choice to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view target = uri ? uri : "";
  // Only navigation inside the existing view may load an application page. A request to open one
  // in a new window falls through and is ignored.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && target.starts_with(kAppOrigin)) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && target.starts_with(kAppBlobs)) {
    webkit_policy_decision_download(decision);
    return TRUE;
  }
  if (target.starts_with("https://") || target.starts_with("http://") || target.starts_with("mailto:"))
    g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
  // Web and mail links end here too, after being handed to the desktop, so the view stays on its
  // page. A missing address became "" above, matches no prefix and is simply dropped.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// QUILLARY_SOFTWARE_RENDERING=1 turns WebKit's hardware acceleration off.
bool software_rendering_forced() {
  const char* value = std::getenv("QUILLARY_SOFTWARE_RENDERING");
  return value && std::string_view(value) == "1";
}

}  // namespace

GtkHost::GtkHost(GtkApplication* application, bool automation)
    : application_(application), context_(webkit_web_context_new()), automation_(automation) {
  // The scheme is registered before attach() can have set app_, so an early request gets a "not
  // ready" error instead of a null dereference.
  register_page_scheme(context_, [this](WebKitURISchemeRequest* request, std::string_view path) {
    if (!app_) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not ready");
      webkit_uri_scheme_request_finish_error(request, error);
      return g_error_free(error);
    }
    // The window is the web view the request came from, as for the command channel's messages.
    WebKitWebView* source = webkit_uri_scheme_request_get_web_view(request);
    // An empty label stands for a request with no view, or from a view showing something outside
    // the application's origin.
    serve_native(request, path, *app_, source && from_app_origin(source) ? label_of(source) : std::string());
  });
}

// The session does not get a view of its own: create-web-view hands it the "main" one. Views are
// marked as controlled by automation from the constructor's flag when they are created, so this
// call alone does not change existing ones.
void GtkHost::enable_automation() {
  webkit_web_context_set_automation_allowed(context_, TRUE);
  g_signal_connect(context_, "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                     WebKitApplicationInfo* info = webkit_application_info_new();
                     webkit_application_info_set_name(info, "Quillary");
                     webkit_application_info_set_version(info, 1, 0, 0);
                     webkit_automation_session_set_application_info(session, info);
                     webkit_application_info_unref(info);
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer host) -> WebKitWebView* {
                                        auto* self_host = static_cast<GtkHost*>(host);
                                        // Opens the main window only if it is not there yet. The
                                        // result is dropped because a failed opening shows up as a
                                        // null view on the next line.
                                        if (!self_host->view("main")) (void)self_host->open_window(main_window_options());
                                        return self_host->view("main");
                                      }),
                                      self);
                   }),
                   this);
}

GtkHost::~GtkHost() { g_object_unref(context_); }

// Queues the task for the main loop even when called from the main thread, so it does not run
// inside the caller. Using the same priority for each task keeps them in posting order.
void GtkHost::post_to_main(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new Task{std::move(task)}, nullptr);
}

void GtkHost::set_dark_chrome(bool dark) {
  // This is a setting for the whole process, so it affects every GTK window at once.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
}

// The menu bar, dialogs and every native widget read in the direction of the interface language.
void GtkHost::set_menu_language(std::string_view language) {
  // An empty language leaves the menu items as they are, because install_menu_model returns before
  // rebuilding them.
  install_menu_model(application_, language);
  gtk_widget_set_default_direction(right_to_left(language) ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
}

// Builds a script such as window.__quillary&&window.__quillary.dispatch("edit-menu","undo"). The
// JSON text doubles as JavaScript literals, so quotes in the payload cannot break the call. A
// missing window or dispatcher drops the event silently; emit_reported is the variant that tells
// the caller.
void GtkHost::emit(std::string_view window, std::string_view event, const nlohmann::json& payload) {
  std::string script;
  try {
    script = "window.__quillary&&window.__quillary.dispatch(" + nlohmann::json(event).dump() + "," + payload.dump() + ")";
  } catch (const nlohmann::json::exception&) {
    return;  // a payload that is not valid UTF-8 cannot reach a page
  }
  // The label is copied because the caller's view of it may be gone when the task runs. The web
  // view is looked up again at the end for the same reason: the window can close while the event
  // waits.
  post_to_main([this, label = std::string(window), script = std::move(script)] {
    when_loaded(label, [this, label, script] {
      if (WebKitWebView* target = view(label))
        webkit_web_view_evaluate_javascript(target, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
  });
}

// Unlike emit, this starts on the calling thread and touches windows_ at once, so it belongs on
// the main thread. `failed` is called for a missing window, an unserialisable payload or a script
// error; success is not reported.
void GtkHost::emit_reported(std::string_view window, std::string_view event, const nlohmann::json& payload,
                            std::function<void(std::string)> failed) {
  if (!view(window)) return failed("窗口不存在");
  std::string script;
  try {
    // Unguarded: a page without its dispatcher makes the evaluation fail, which is reported.
    script = "window.__quillary.dispatch(" + nlohmann::json(event).dump() + "," + payload.dump() + ")";
  } catch (const nlohmann::json::exception& error) {
    return failed(error.what());
  }
  // The window existed above but may close while the task waits. forget then runs the task, which
  // finds no view and reports the failure.
  when_loaded(window, [this, label = std::string(window), script = std::move(script), failed = std::move(failed)]() mutable {
    WebKitWebView* target = view(label);
    if (!target) return failed("窗口不存在");
    using Failed = std::function<void(std::string)>;
    webkit_web_view_evaluate_javascript(
        target, script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          // Owns the heap copy of the callback made below, so it is freed whether or not there is
          // an error to report.
          std::unique_ptr<Failed> report(static_cast<Failed*>(data));
          GError* error = nullptr;
          if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error))
            g_object_unref(value);
          if (error) {
            (*report)(error->message ? error->message : "");
            g_error_free(error);
          }
        },
        new Failed(std::move(failed)));
  });
}

// A missing window runs the task at once rather than dropping it, so tasks must look the window up
// themselves and cope with its absence.
void GtkHost::when_loaded(std::string_view label, std::function<void()> task) {
  auto it = windows_.find(label);
  if (it == windows_.end() || it->second.loaded) return task();
  it->second.waiting.push_back(std::move(task));
}

void GtkHost::on_loaded(WebKitWebView* loaded) {
  for (auto& [label, entry] : windows_) {
    // Once a window is marked loaded it stays so, and later finished loads are skipped here.
    if (entry.view != loaded || entry.loaded) continue;
    entry.loaded = true;
    // The flag is set and the list moved out before any task runs, so a task that sends another
    // event does not grow the list being walked. Returning straight after matters as well: a task
    // may change windows_, which would upset the outer loop.
    auto waiting = std::move(entry.waiting);
    for (auto& task : waiting) task();
    return;
  }
}

WebKitWebView* GtkHost::view(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.view;
}

GtkWindow* GtkHost::window(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.window;
}

// Null when none of these windows is active, for instance while the user works in another
// application.
GtkWindow* GtkHost::focused_window() {
  for (auto& [label, entry] : windows_)
    if (gtk_window_is_active(entry.window)) return entry.window;
  return nullptr;
}

// Searches windows_ by view and gives an empty string for one that is not registered.
std::string GtkHost::label_of(WebKitWebView* target) const {
  for (const auto& [label, entry] : windows_)
    if (entry.view == target) return label;
  return {};
}

bool GtkHost::window_exists(std::string_view label) { return windows_.contains(label); }

// Keeps two cases apart: no value means there is no such window, false means it exists but is not
// active.
std::optional<bool> GtkHost::window_focused(std::string_view label) {
  GtkWindow* target = window(label);
  if (!target) return std::nullopt;
  return gtk_window_is_active(target) != FALSE;
}

// Destroying skips the close-request signal, so a page that intercepts closing is not asked. The
// entry in windows_ goes through the destroy handler.
void GtkHost::close_window(std::string_view label) {
  if (GtkWindow* target = window(label)) gtk_window_destroy(target);
}

std::expected<void, std::string> GtkHost::open_window(const WindowOptions& options) {
  // A label names at most one window. Opening it again brings the existing one forward and ignores
  // the other options.
  if (GtkWindow* existing = window(options.label)) {
    gtk_window_present(existing);
    return {};
  }
  // Checked before anything is created, so a failure leaves nothing to undo.
  if (!find_web_asset(options.page)) return std::unexpected("page not found: " + options.page);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Two channels: "quillary" carries commands and returns a reply, "quillaryWindow" is one-way.
  // The signal details connected below must match these names.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "quillary", nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "quillaryWindow", nullptr);
  if (auto bridge = find_web_asset("shell-bridge.js")) {
    // The asset is a block of bytes with a length, so it is copied into a string to gain the
    // terminating zero the C call needs.
    std::string source(reinterpret_cast<const char*>(bridge->bytes.data()), bridge->bytes.size());
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  {
    // The pages show paths under the home folder as "~".
    const std::string home = nlohmann::json(g_get_home_dir()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The path was dumped as JSON, which gives a quoted and escaped literal: a folder /home/a"b
    // becomes "/home/a\"b". Invalid UTF-8 is replaced there, since a strict dump would throw.
    const std::string source = "Object.defineProperty(window, '__quillaryHome', { value: " + home + " });";
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }

  auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                                "user-content-manager", content,
                                                "is-controlled-by-automation", automation_, nullptr));
  // The web view holds its own reference, which keeps `content` usable for the signal connections
  // below.
  g_object_unref(content);
  save_downloads_to_download_folder(webkit_web_view_get_network_session(web_view));
  WebKitSettings* settings = webkit_web_view_get_settings(web_view);
  webkit_settings_set_enable_developer_extras(settings, automation_);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // Users get the platform's default (the GPU where there is one); tests and machines with broken
  // drivers can force software rendering.
  if (software_rendering_forced())
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (options.background) {
    // Channels are scaled from 0–255 to the 0–1 GDK expects, so 51 becomes 0.2. The float divisor
    // matters: integer division would turn everything below 255 into 0.
    GdkRGBA colour{options.background->r / 255.0f, options.background->g / 255.0f, options.background->b / 255.0f,
                   options.background->a / 255.0f};
    webkit_web_view_set_background_color(web_view, &colour);
  }

  g_signal_connect(content, "script-message-with-reply-received::quillary",
                   G_CALLBACK(+[](WebKitUserContentManager* manager, JSCValue* message, WebKitScriptMessageReply* reply,
                                  gpointer self) -> gboolean {
                     auto* owner = static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(manager), "view"));
                     static_cast<GtkHost*>(self)->on_message(owner, message, reply);
                     // TRUE tells WebKit the reply is being taken care of, which allows it to
                     // arrive after this handler has returned.
                     return TRUE;
                   }),
                   this);
  // The signals pass the manager and the host but not the view, so the manager carries it. It must
  // be set before loading starts, as the page's messages depend on it.
  g_object_set_data(G_OBJECT(content), "view", web_view);
  g_signal_connect(content, "script-message-received::quillaryWindow",
                   G_CALLBACK(+[](WebKitUserContentManager* manager, JSCValue* message, gpointer self) {
                     auto* owner = static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(manager), "view"));
                     static_cast<GtkHost*>(self)->on_window_op(owner, message);
                   }),
                   this);
  g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(web_view, "load-changed", G_CALLBACK(+[](WebKitWebView* loading, WebKitLoadEvent event, gpointer self) {
                     // WebKit also reports FINISHED after a failed load, so waiting events are
                     // released then too.
                     if (event == WEBKIT_LOAD_FINISHED) static_cast<GtkHost*>(self)->on_loaded(loading);
                   }),
                   this);
  // The page starts loading (and WebKit its web process) while GTK builds and maps the window.
  const std::string uri = std::string(kAppOrigin) + options.page;
  webkit_web_view_load_uri(web_view, uri.c_str());

  GtkWidget* gtk_window = gtk_application_window_new(application_);
  // A window the audience sees (often full screen) goes without the application menu.
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(gtk_window), options.menu_bar);
  gtk_window_set_title(GTK_WINDOW(gtk_window), options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(gtk_window), options.width, options.height);
  // The minimum is placed on the web view, not the window; GTK will not shrink a window below what
  // its child requests.
  if (options.min_width || options.min_height) gtk_widget_set_size_request(GTK_WIDGET(web_view), options.min_width, options.min_height);
  gtk_window_set_child(GTK_WINDOW(gtk_window), GTK_WIDGET(web_view));
  install_accelerators(GTK_WINDOW(gtk_window), G_ACTION_GROUP(application_));

  // on_loaded finds the view through this entry, so it has to exist before control returns to the
  // main loop, where load events arrive.
  windows_[options.label] = {GTK_WINDOW(gtk_window), web_view};
  // The window owns a copy of the label, because `options` may not outlive this call.
  g_object_set_data_full(G_OBJECT(gtk_window), "quillary-label", g_strdup(options.label.c_str()), g_free);

  g_signal_connect(gtk_window, "close-request", G_CALLBACK(+[](GtkWindow* closing, gpointer self) -> gboolean {
                     auto* host = static_cast<GtkHost*>(self);
                     const char* label = static_cast<const char*>(g_object_get_data(G_OBJECT(closing), "quillary-label"));
                     // FALSE lets GTK go on and destroy the window. For an intercepting page the
                     // window stays open, and the page must send "destroy" to finish; "close"
                     // would only bring it back here.
                     if (!label || !host->intercept_close_.contains(std::string_view(label))) return FALSE;
                     host->emit(label, "close-requested", nullptr);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(gtk_window, "destroy", G_CALLBACK(+[](GtkWidget* destroyed, gpointer self) {
                     static_cast<GtkHost*>(self)->forget(GTK_WINDOW(destroyed));
                   }),
                   this);

  if (options.accepts_drops) install_drop_target(GTK_WINDOW(gtk_window));

  if (options.fullscreen_monitor) {
    GListModel* monitors = gdk_display_get_monitors(gdk_display_get_default());
    // An index outside the list leaves the window at its normal size: with two monitors, 0 and 1
    // go full screen while -1 and 2 do not.
    if (*options.fullscreen_monitor >= 0 && static_cast<guint>(*options.fullscreen_monitor) < g_list_model_get_n_items(monitors)) {
      auto* monitor = GDK_MONITOR(g_list_model_get_item(monitors, static_cast<guint>(*options.fullscreen_monitor)));
      gtk_window_fullscreen_on_monitor(GTK_WINDOW(gtk_window), monitor);
      // g_list_model_get_item returned a new reference, which is released here.
      g_object_unref(monitor);
    }
  }
  gtk_window_present(GTK_WINDOW(gtk_window));
  return {};
}

void GtkHost::on_message(WebKitWebView* source, JSCValue* message, WebKitScriptMessageReply* reply) {
  JSCContext* js = jsc_value_get_context(message);
  // Holds references to the reply and the script context because the answer may come long after
  // this handler. Copies of the lambda share those two references, so exactly one call must be
  // made in all: none leaks them and leaves the page waiting, two would release them twice.
  auto answer = [reply = webkit_script_message_reply_ref(reply), js = JSC_CONTEXT(g_object_ref(js))](const Reply& result) {
    const std::string text = reply_text(result);
    JSCValue* value = jsc_value_new_string(js, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  };
  // Only the application's own pages may reach the command table.
  if (!app_ || !source || !from_app_origin(source)) return answer(std::unexpected("此窗口只支持观看"));
  if (!jsc_value_is_string(message)) return answer(std::unexpected("invalid command message"));
  char* text = jsc_value_to_string(message);
  std::string request = text ? text : "";
  g_free(text);
  // The label comes from the view that sent the message, not from its text, so the command is tied
  // to the real window.
  app_->receive(label_of(source), std::move(request), answer);
}

void GtkHost::on_window_op(WebKitWebView* source, JSCValue* message) {
  if (!source || !from_app_origin(source) || !jsc_value_is_string(message)) return;
  char* text = jsc_value_to_string(message);
  // Parsing runs with exceptions off, so malformed text gives a discarded value that fails the
  // is_object test below.
  nlohmann::json request = nlohmann::json::parse(text ? text : "", nullptr, false);
  g_free(text);
  const std::string label = label_of(source);
  GtkWindow* target = window(label);
  if (!target || !request.is_object()) return;
  const std::string op = request.value("op", "");
  if (op == "destroy") {
    // Ends the window without a close-request, which is how an intercepting page completes a close
    // it was asked about.
    gtk_window_destroy(target);
  } else if (op == "close") {
    gtk_window_close(target);
  } else if (op == "intercept-close") {
    // No operation turns this off again; it lasts until forget erases it with the window, so a new
    // window under the same label starts without it.
    intercept_close_[label] = true;
  } else if (op == "set-title" && request.contains("title") && request["title"].is_string()) {
    gtk_window_set_title(target, request["title"].get<std::string>().c_str());
  } else if (op == "set-fullscreen" && request.contains("on") && request["on"].is_boolean()) {
    request["on"].get<bool>() ? gtk_window_fullscreen(target) : gtk_window_unfullscreen(target);
  } else if (op == "focus") {
    gtk_window_present(target);
  }
}

// Runs for each destroyed window, whichever way it ended. An unregistered window changes nothing.
void GtkHost::forget(GtkWindow* destroyed) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->second.window != destroyed) continue;
    // The label and waiting tasks are taken out first, since erasing the entry destroys both.
    const std::string label = it->first;
    auto waiting = std::move(it->second.waiting);
    windows_.erase(it);
    intercept_close_.erase(label);
    for (auto& task : waiting) task();  // each finds the window gone
    // Told last, when the label is already free, so the application may open a window under it
    // again.
    if (app_) app_->on_window_destroyed(label);
    return;
  }
}

}  // namespace quillary::shell
