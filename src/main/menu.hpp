#pragma once
// The application menu as data: the shell turns it into a menu bar with accelerators.
#include <span>
#include <string_view>

namespace quillary {

enum class MenuItemKind {
  Custom,  // reports its id to the application (see App::on_menu)
  Separator,
  About,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  FullScreen,
};

struct MenuItem {
  MenuItemKind kind;
  std::string_view label = {};
  std::string_view id = {};           // custom items only
  std::string_view accelerator = {};  // GTK syntax, e.g. "<Control><Shift>s"
};

struct Menu {
  std::string_view title;
  std::span<const MenuItem> items;
};

std::span<const Menu> application_menus();

}  // namespace quillary
