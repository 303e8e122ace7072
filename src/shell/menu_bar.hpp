#pragma once
#include <string_view>

#include <gtk/gtk.h>

#include "main/host.hpp"

namespace quillary {
class App;
}

namespace quillary::shell {

class GtkHost;

// Adds the menu bar's actions and its (still empty) model to the application.
void install_menu_bar(GtkApplication* application, App& app, GtkHost& host);
// Labels the menu bar in an interface language ("zh", "en", …); empty leaves it as it is.
void install_menu_model(GtkApplication* application, std::string_view language);

// Menu shortcuts are taken in the capture phase, before the web view sees the key: one key
// press runs one menu action and never also reaches the page's own key handling.
void install_accelerators(GtkWindow* window, GActionGroup* actions);

}  // namespace quillary::shell
