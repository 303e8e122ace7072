#include "shell/application.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include <glib-unix.h>

#include "main/app.hpp"
#include "main/window_options.hpp"
#include "shell/gtk_host.hpp"
#include "shell/menu_bar.hpp"

namespace quillary::shell {

namespace {

constexpr const char* kApplicationId = "com.quillary.studio";

// WebKit automation is allowed only when a test rig starts the application for it: the
// driver passes "--automation" and the rig sets the variable; neither alone is enough.
bool automation_requested(std::vector<char*>& args) {
  bool flag = false;
  std::erase_if(args, [&](char* arg) {
    if (std::string_view(arg) != "--automation") return false;
    flag = true;
    return true;
  });
  const char* allowed = std::getenv("QUILLARY_ALLOW_AUTOMATION");
  return flag && allowed && std::string_view(allowed) == "1";
}

struct Runner {
  GtkApplication* application = nullptr;
  std::unique_ptr<GtkHost> host;
  std::unique_ptr<App> app;
  bool set_up = false;
  bool failed = false;

  void show_main() {
    if (auto opened = host->open_window(main_window_options()); !opened) {
      std::fprintf(stderr, "Quillary startup: %s\n", opened.error().c_str());
      failed = true;
      g_application_quit(G_APPLICATION(application));
      return;
    }
    if (!set_up) {
      set_up = true;
      app->on_setup();
    }
  }
};

void on_startup(GApplication*, gpointer data) {
  auto* runner = static_cast<Runner*>(data);
  install_menu_bar(runner->application, *runner->app, *runner->host);
  // The desktop entry's "New Drawing": the window comes forward with a new drawing in it. The page
  // holds the command while it is still starting.
  GSimpleAction* action = g_simple_action_new("new-drawing", nullptr);
  g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
    auto* runner = static_cast<Runner*>(data);
    runner->show_main();
    if (!runner->failed) runner->app->on_menu("new");
  }), runner);
  g_action_map_add_action(G_ACTION_MAP(runner->application), G_ACTION(action));
  g_object_unref(action);
}

// "--new-drawing" goes to the running instance when there is one (over the session bus, as files
// do); otherwise this process starts with it.
gint on_local_options(GApplication* application, GVariantDict* options, gpointer) {
  if (!g_variant_dict_contains(options, "new-drawing")) return -1;
  GError* error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    std::fprintf(stderr, "Quillary startup: %s\n", error->message);
    g_error_free(error);
    return EXIT_FAILURE;
  }
  g_action_group_activate_action(G_ACTION_GROUP(application), "new-drawing", nullptr);
  return g_application_get_is_remote(application) ? EXIT_SUCCESS : -1;
}

void on_activate(GApplication*, gpointer data) { static_cast<Runner*>(data)->show_main(); }

void on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer data) {
  auto* runner = static_cast<Runner*>(data);
  std::vector<std::string> uris;
  for (gint i = 0; i < count; ++i) {
    char* uri = g_file_get_uri(files[i]);
    uris.emplace_back(uri);
    g_free(uri);
  }
  runner->show_main();
  runner->app->on_open_documents(uris);
}

// No dialog can answer once the loop has ended: a task waiting for one gives up, so that the task
// pool can be joined; saves already running finish first.
void on_shutdown(GApplication*, gpointer data) {
  auto* runner = static_cast<Runner*>(data);
  runner->host->close_dialogs();
  runner->app->on_exit();
}

}  // namespace

int run_application(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  const bool automation = automation_requested(args);

  Runner runner;
  try {
    if (!gtk_init_check()) throw std::runtime_error("cannot open a display");
    runner.application = gtk_application_new(kApplicationId, G_APPLICATION_HANDLES_OPEN);
    g_set_application_name("Quillary");
    gtk_window_set_default_icon_name(kApplicationId);  // the installed icon, for window lists and the About box
    runner.host = std::make_unique<GtkHost>(runner.application, automation);
    runner.app = std::make_unique<App>(*runner.host);
    runner.host->attach(*runner.app);
    if (automation) runner.host->enable_automation();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Quillary startup: %s\n", error.what());
    return EXIT_FAILURE;
  }

  g_application_add_main_option(G_APPLICATION(runner.application), "new-drawing", 0, G_OPTION_FLAG_NONE,
                                G_OPTION_ARG_NONE, "Open a new drawing", nullptr);
  g_signal_connect(runner.application, "handle-local-options", G_CALLBACK(on_local_options), nullptr);
  g_signal_connect(runner.application, "startup", G_CALLBACK(on_startup), &runner);
  g_signal_connect(runner.application, "activate", G_CALLBACK(on_activate), &runner);
  g_signal_connect(runner.application, "open", G_CALLBACK(on_open), &runner);
  g_signal_connect(runner.application, "shutdown", G_CALLBACK(on_shutdown), &runner);
  // The session ending (logout, a service manager) asks politely: quit as the menu's last step
  // would, with the same clean exit, instead of dying mid-save.
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(signal, +[](gpointer application) -> gboolean {
      g_application_quit(G_APPLICATION(application));
      return G_SOURCE_CONTINUE;
    }, runner.application);

  const int status = g_application_run(G_APPLICATION(runner.application), static_cast<int>(args.size()), args.data());
  runner.app.reset();
  runner.host.reset();
  g_object_unref(runner.application);
  return runner.failed ? EXIT_FAILURE : status;
}

}  // namespace quillary::shell
