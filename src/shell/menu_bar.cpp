#include "shell/menu_bar.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "main/app.hpp"
#include "main/latin_key.hpp"
#include "main/menu.hpp"
#include "shell/gtk_host.hpp"

namespace quillary::shell {

namespace {

using quillary::MenuItem;
using quillary::MenuItemKind;

struct Target {
  const char* action;  // an application action
  std::string param;   // empty: none
};

Target target_of(const MenuItem& item) {
  switch (item.kind) {
    case MenuItemKind::Custom: return {"menu", std::string(item.id)};
    case MenuItemKind::About: return {"about", {}};
    case MenuItemKind::Undo: return {"edit", "Undo"};
    case MenuItemKind::Redo: return {"edit", "Redo"};
    case MenuItemKind::Cut: return {"edit", WEBKIT_EDITING_COMMAND_CUT};
    case MenuItemKind::Copy: return {"edit", WEBKIT_EDITING_COMMAND_COPY};
    case MenuItemKind::Paste: return {"edit", WEBKIT_EDITING_COMMAND_PASTE};
    case MenuItemKind::SelectAll: return {"edit", WEBKIT_EDITING_COMMAND_SELECT_ALL};
    case MenuItemKind::FullScreen: return {"fullscreen", {}};
    case MenuItemKind::Separator: break;
  }
  return {nullptr, {}};
}

// Editing keys stay with the web view, which handles them itself on layouts with Latin letters;
// the menu only shows them.
bool editing(const MenuItem& item) {
  return item.kind != MenuItemKind::Custom && item.kind != MenuItemKind::FullScreen;
}

struct Binding {
  guint key;
  GdkModifierType modifiers;
  Target target;
  bool editing;  // taken only on a layout without Latin letters, where the web view misses it
};

const std::vector<Binding>& bindings() {
  static const std::vector<Binding> list = [] {
    std::vector<Binding> result;
    for (const auto& menu : quillary::application_menus())
      for (const auto& item : menu.items) {
        guint key = 0;
        GdkModifierType modifiers{};
        if (item.accelerator.empty()) continue;
        if (gtk_accelerator_parse(std::string(item.accelerator).c_str(), &key, &modifiers))
          result.push_back({gdk_keyval_to_lower(key), modifiers, target_of(item), editing(item)});
      }
    // Not menu items: Ctrl+. would open GTK's emoji chooser over the canvas and keep the keyboard;
    // Ctrl+Tab would also move GTK's focus out of the web view, so every second press went astray.
    result.push_back({GDK_KEY_period, GDK_CONTROL_MASK, {"menu", "zen"}, false});
    result.push_back({GDK_KEY_Tab, GDK_CONTROL_MASK, {"menu", "next-tab"}, false});
    result.push_back({GDK_KEY_ISO_Left_Tab, static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK), {"menu", "prev-tab"}, false});
    return result;
  }();
  return list;
}

void activate(GActionGroup* actions, const Target& target) {
  g_action_group_activate_action(actions, target.action,
                                 target.param.empty() ? nullptr : g_variant_new_string(target.param.c_str()));
}

// GTK's own matching first: exact, then the same physical key in another layout group. On a layout
// with no Latin letters at all, a key stands for the letter a US layout has in its place; there the
// editing keys are taken too (the web view matches them by the typed letter only), and run as the
// Edit menu's items do.
const Binding* binding_for(GdkEvent* event) {
  const Binding* partial = nullptr;
  for (const auto& binding : bindings()) {
    if (binding.editing) continue;
    const GdkKeyMatch match = gdk_key_event_matches(event, binding.key, binding.modifiers);
    if (match == GDK_KEY_MATCH_EXACT) return &binding;
    if (match == GDK_KEY_MATCH_PARTIAL && !partial) partial = &binding;
  }
  if (partial) return partial;
  if (gdk_keyval_to_unicode(gdk_key_event_get_keyval(event)) < 0x80) return nullptr;
  const auto letter = quillary::us_layout_character(gdk_key_event_get_keycode(event));
  if (!letter) return nullptr;
  const auto mods = static_cast<GdkModifierType>(gdk_event_get_modifier_state(event) & gtk_accelerator_get_default_mod_mask());
  for (const auto& binding : bindings())
    if (binding.key == gdk_unicode_to_keyval(static_cast<guint32>(*letter)) && binding.modifiers == mods) return &binding;
  return nullptr;
}

gboolean on_key(GtkEventControllerKey* keys, guint, guint, GdkModifierType, gpointer actions) {
  GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(keys));
  const Binding* binding = event ? binding_for(event) : nullptr;
  if (!binding) return FALSE;
  activate(G_ACTION_GROUP(actions), binding->target);
  return TRUE;
}

GMenu* build_menu_model(std::string_view language) {
  GMenu* bar = g_menu_new();
  for (const auto& menu : quillary::application_menus()) {
    GMenu* submenu = g_menu_new();
    GMenu* section = g_menu_new();
    for (const auto& item : menu.items) {
      if (item.kind == MenuItemKind::Separator) {
        g_menu_append_section(submenu, nullptr, G_MENU_MODEL(section));
        g_object_unref(section);
        section = g_menu_new();
        continue;
      }
      const Target target = target_of(item);
      GMenuItem* entry = g_menu_item_new(quillary::item_label(item, language).c_str(), nullptr);
      if (target.param.empty())
        g_menu_item_set_action_and_target_value(entry, (std::string("app.") + target.action).c_str(), nullptr);
      else
        g_menu_item_set_action_and_target_value(entry, (std::string("app.") + target.action).c_str(),
                                                g_variant_new_string(target.param.c_str()));
      if (!item.accelerator.empty()) g_menu_item_set_attribute(entry, "accel", "s", std::string(item.accelerator).c_str());
      g_menu_append_item(section, entry);
      g_object_unref(entry);
    }
    g_menu_append_section(submenu, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
    g_menu_append_submenu(bar, quillary::menu_title(menu, language).c_str(), G_MENU_MODEL(submenu));
    g_object_unref(submenu);
  }
  return bar;
}

struct Context {
  App* app;
  GtkHost* host;
};

void add_action(GtkApplication* application, const char* name, const GVariantType* param, Context* context,
                void (*handler)(GSimpleAction*, GVariant*, gpointer)) {
  GSimpleAction* action = g_simple_action_new(name, param);
  g_signal_connect(action, "activate", G_CALLBACK(handler), context);
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));
  g_object_unref(action);
}

}  // namespace

void install_menu_bar(GtkApplication* application, App& app, GtkHost& host) {
  auto* context = new Context{&app, &host};  // lives as long as the application
  g_object_set_data_full(G_OBJECT(application), "quillary-menu-context", context,
                         [](gpointer data) { delete static_cast<Context*>(data); });

  add_action(application, "menu", G_VARIANT_TYPE_STRING, context, [](GSimpleAction*, GVariant* id, gpointer data) {
    static_cast<Context*>(data)->app->on_menu(g_variant_get_string(id, nullptr));
  });
  // Only under the test rig: files delivered as if dropped on the main window where the pointer is.
  if (host.automated())
    add_action(application, "test-drop", G_VARIANT_TYPE("as"), context, [](GSimpleAction*, GVariant* list, gpointer data) {
      gsize count = 0;
      const gchar** items = g_variant_get_strv(list, &count);
      const std::vector<std::string> paths(items, items + count);
      g_free(items);
      static_cast<Context*>(data)->host->drop_at_pointer(paths);
    });
  add_action(application, "edit", G_VARIANT_TYPE_STRING, context, [](GSimpleAction*, GVariant* command, gpointer data) {
    auto* host = static_cast<Context*>(data)->host;
    GtkWindow* focused = host->focused_window();
    const std::string name = g_variant_get_string(command, nullptr);
    for (const char* label : {"main", "settings", "audience"}) {
      if (host->window(label) != focused || !focused) continue;
      // The editor keeps its own drawing history and selection, so it decides what Undo, Redo
      // and Select All mean there.
      if (std::string_view(label) == "main" && (name == "Undo" || name == "Redo" || name == WEBKIT_EDITING_COMMAND_SELECT_ALL))
        host->emit(label, "edit-menu", name == "Undo" ? "undo" : name == "Redo" ? "redo" : "select-all");
      else
        webkit_web_view_execute_editing_command(host->view(label), name.c_str());
    }
  });
  add_action(application, "fullscreen", nullptr, context, [](GSimpleAction*, GVariant*, gpointer data) {
    if (GtkWindow* window = static_cast<Context*>(data)->host->focused_window())
      gtk_window_is_fullscreen(window) ? gtk_window_unfullscreen(window) : gtk_window_fullscreen(window);
  });
  add_action(application, "about", nullptr, context, [](GSimpleAction*, GVariant*, gpointer data) {
    gtk_show_about_dialog(static_cast<Context*>(data)->host->window("main"), "program-name", "Quillary", "version",
                          QUILLARY_VERSION, "comments", "Sketching and diagramming for everyday work.",
                          "logo-icon-name", "com.quillary.studio", nullptr);
  });
  install_menu_model(application, {});
}

// A window takes the application's menu bar model when it is realised and never looks again, so the
// model is set once, before any window, and a language change replaces its items in place.
void install_menu_model(GtkApplication* application, std::string_view language) {
  auto* bar = G_MENU(gtk_application_get_menubar(application));
  if (!bar) {
    bar = g_menu_new();
    gtk_application_set_menubar(application, G_MENU_MODEL(bar));
    g_object_unref(bar);
  }
  if (language.empty()) return;
  GMenu* labelled = build_menu_model(language);
  g_menu_remove_all(bar);
  for (int i = 0; i < g_menu_model_get_n_items(G_MENU_MODEL(labelled)); ++i) {
    GMenuItem* item = g_menu_item_new_from_model(G_MENU_MODEL(labelled), i);
    g_menu_append_item(bar, item);
    g_object_unref(item);
  }
  g_object_unref(labelled);
}

void install_accelerators(GtkWindow* window, GActionGroup* actions) {
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(on_key), actions);
  gtk_widget_add_controller(GTK_WIDGET(window), keys);
}

}  // namespace quillary::shell
