#pragma once
// The application menu as data: the shell turns it into a menu bar with accelerators. Labels are
// keys of the translation tables, so the menu speaks the interface language.
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  std::string_view label_key = {};    // a "menu." key of the translation tables
  std::string_view id = {};           // custom items only
  std::string_view accelerator = {};  // GTK syntax, e.g. "<Control><Shift>s"
};

struct Menu {
  std::string_view title_key;  // empty: the application menu, titled with the product name
  std::span<const MenuItem> items;
};

std::span<const Menu> application_menus();

// The labels of a menu or item in an interface language ("zh", "en", …); Chinese when the
// language has no label for it.
std::string menu_title(const Menu& menu, std::string_view language);
std::string item_label(const MenuItem& item, std::string_view language);

// The interface language the menus speak for a "language" setting: the setting when it names one of
// the ten languages, else the first of the user's locale languages that is one ("en" when none is),
// as the pages choose theirs.
std::string menu_language(std::string_view setting, const std::vector<std::string>& locale_languages);
// Whether an interface language is written right to left (of the ten, Arabic).
bool right_to_left(std::string_view language);
// The user's locale languages, most preferred first (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
std::vector<std::string> locale_languages();

}  // namespace quillary
