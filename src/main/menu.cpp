/*
 * Keeps the application's menus as constant tables and turns their label keys into text for a
 * language. menu_language picks a code the translation tables know, and the label functions look
 * keys up under such a code. The spans handed out point into static arrays, so they stay valid
 * while the program runs.
 */
#include "main/menu.hpp"

#include <algorithm>
#include <array>

#include <glib.h>

#include "main/menu_labels.hpp"

namespace quillary {

namespace {

using enum MenuItemKind;

constexpr std::array kAppMenu{
    MenuItem{About, "menu.about"},
    MenuItem{Separator},
    MenuItem{Custom, "menu.settings", "settings", "<Control>comma"},
    MenuItem{Separator},
    MenuItem{Custom, "menu.quit", "quit", "<Control>q"},
};

constexpr std::array kFileMenu{
    MenuItem{Custom, "menu.new", "new", "<Control>n"},
    MenuItem{Custom, "menu.newTab", "new-tab", "<Control>t"},
    MenuItem{Custom, "menu.open", "open", "<Control>o"},
    MenuItem{Custom, "menu.save", "save", "<Control>s"},
    MenuItem{Custom, "menu.saveAs", "save-as", "<Control><Shift>s"},
    MenuItem{Separator},
    MenuItem{Custom, "menu.closeTab", "close-tab", "<Control>w"},
    MenuItem{Custom, "menu.launcher", "launcher", "<Control><Shift>w"},
};

constexpr std::array kEditMenu{
    MenuItem{Undo, "menu.undo", {}, "<Control>z"},
    MenuItem{Redo, "menu.redo", {}, "<Control><Shift>z"},
    MenuItem{Separator},
    MenuItem{Cut, "menu.cut", {}, "<Control>x"},
    MenuItem{Copy, "menu.copy", {}, "<Control>c"},
    MenuItem{Paste, "menu.paste", {}, "<Control>v"},
    MenuItem{SelectAll, "menu.selectAll", {}, "<Control>a"},
};

constexpr std::array kViewMenu{
    MenuItem{FullScreen, "menu.fullScreen", {}, "F11"},
};

// These entries are spans over the arrays above, not copies, so those arrays need static storage
// and must be defined first.
constexpr std::array kMenus{
    Menu{{}, kAppMenu},
    Menu{"menu.file", kFileMenu},
    Menu{"menu.edit", kEditMenu},
    Menu{"menu.view", kViewMenu},
};

// Tries the language, then Chinese, then returns the key itself, so a key missing from both shows
// as "menu.quit" rather than as an empty entry. The arguments are in the opposite order to
// menu_label's.
std::string label(std::string_view key, std::string_view language) {
  const auto text = menu_label(language, key);
  return std::string(text ? *text : menu_label("zh", key).value_or(key));
}

// The tables name the languages there are.
bool known(std::string_view language) { return menu_label(language, "menu.file").has_value(); }

}  // namespace

std::span<const Menu> application_menus() { return kMenus; }

std::string menu_title(const Menu& menu, std::string_view language) {
  return menu.title_key.empty() ? "Quillary" : label(menu.title_key, language);
}

std::string item_label(const MenuItem& item, std::string_view language) { return label(item.label_key, language); }

bool right_to_left(std::string_view language) { return language == "ar"; }

std::string menu_language(std::string_view setting, const std::vector<std::string>& locale_languages) {
  // The setting is looked up as it stands, without the cutting and lower-casing that locale names
  // get below.
  if (known(setting)) return std::string(setting);
  for (const auto& name : locale_languages) {
    // "pt_BR.UTF-8@euro" → "pt"; "C" and "POSIX" name no language.
    std::string primary = name.substr(0, name.find_first_of("_.@-"));
    // g_ascii_tolower ignores the process locale, so a Turkish locale cannot change how "I" is
    // lowered.
    std::ranges::transform(primary, primary.begin(), [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
    if (known(primary)) return primary;
  }
  return "en";
}

std::vector<std::string> locale_languages() {
  std::vector<std::string> names;
  // GLib owns this null-terminated list, hence the copies.
  for (const gchar* const* name = g_get_language_names(); *name; ++name) names.emplace_back(*name);
  return names;
}

}  // namespace quillary
