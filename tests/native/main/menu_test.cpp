// The menu bar's labels come from the pages' translation tables; Chinese reads exactly as the
// menus have always read, and the language follows the setting, else the user's locale.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "main/menu.hpp"

namespace quillary {
namespace {

// Every label of the menu bar, in order: menu titles, then "title/label" for each item.
std::vector<std::string> labels(std::string_view language) {
  // Titles and items share one flat list, so a comparison covers wording, order and which menu an
  // item belongs to. The File menu yields "File", then "File/New Drawing", "File/New Tab" and so
  // on.
  std::vector<std::string> out;
  for (const auto& menu : application_menus()) {
    const std::string title = menu_title(menu, language);
    out.push_back(title);
    // Separators carry no text and are left out, which means positions in this list do not match
    // positions in menu.items.
    for (const auto& item : menu.items)
      if (item.kind != MenuItemKind::Separator) out.push_back(title + "/" + item_label(item, language));
  }
  return out;
}

TEST(MenuLabels, ChineseReadsExactlyAsListed) {
  EXPECT_EQ(labels("zh"), (std::vector<std::string>{
                              "Quillary", "Quillary/关于 Quillary", "Quillary/设置…", "Quillary/退出 Quillary",
                              "文件", "文件/新建画稿", "文件/新建标签页", "文件/打开画稿…", "文件/保存", "文件/另存为…",
                              "文件/关闭当前标签页", "文件/显示启动屏幕",
                              "编辑", "编辑/撤销", "编辑/重做", "编辑/剪切", "编辑/拷贝", "编辑/粘贴", "编辑/全选",
                              "视图", "视图/切换全屏幕"}));
}

TEST(MenuLabels, OtherLanguagesComeFromTheirTables) {
  // The prefix is the translated title too, so one wrong title shows up in every entry of that
  // menu.
  const std::map<std::string, std::vector<std::string>> expected{
      {"en", {"Quillary", "Quillary/About Quillary", "Quillary/Settings…", "Quillary/Quit Quillary", "File",
              "File/New Drawing", "File/New Tab", "File/Open Drawing…", "File/Save", "File/Save As…", "File/Close Tab",
              "File/Show Start Screen", "Edit", "Edit/Undo", "Edit/Redo", "Edit/Cut", "Edit/Copy", "Edit/Paste",
              "Edit/Select All", "View", "View/Toggle Full Screen"}},
      {"ar", {"Quillary", "Quillary/حول Quillary", "Quillary/الإعدادات…", "Quillary/إنهاء Quillary", "ملف",
              "ملف/رسم جديد", "ملف/علامة تبويب جديدة", "ملف/فتح رسم…", "ملف/حفظ", "ملف/حفظ باسم…",
              "ملف/إغلاق علامة التبويب", "ملف/إظهار شاشة البدء", "تحرير", "تحرير/تراجع", "تحرير/إعادة", "تحرير/قص",
              "تحرير/نسخ", "تحرير/لصق", "تحرير/تحديد الكل", "عرض", "عرض/تبديل ملء الشاشة"}},
  };
  for (const auto& [language, want] : expected) EXPECT_EQ(labels(language), want) << language;
  // Ids and accelerators do not depend on the language.
  EXPECT_EQ(application_menus()[1].items[4].id, "save-as");
  // Menu 1 is File, and item 4 is Save As after New Drawing, New Tab, Open and Save. These indexes
  // count separators, so inserting one earlier in the menu would shift them.
  EXPECT_EQ(application_menus()[1].items[4].accelerator, "<Control><Shift>s");
}

TEST(MenuLabels, LanguageFromSettingElseLocale) {
  struct Case {
    std::string setting;
    std::vector<std::string> locale;
    std::string language;
  };
  // A setting that names a known language wins over the locale. With "auto" the locale list is
  // tried in order and entries without a table are passed over: pt_BR, pt_BR without its encoding
  // and pt all miss, so de_DE gives "de". Encoding and modifier suffixes do not matter, as
  // zh_CN.UTF-8@pinyin gives "zh". When nothing matches the result is English, including for "AR",
  // because the setting is matched by exact letter case.
  const std::vector<Case> cases{
      {"ar", {"en_US.UTF-8", "en_US", "en", "C"}, "ar"},
      {"auto", {"ru_RU.UTF-8", "ru_RU", "ru", "C"}, "ru"},
      {"auto", {"pt_BR.UTF-8", "pt_BR", "pt", "de_DE", "de", "C"}, "de"},
      {"auto", {"zh_CN.UTF-8@pinyin", "C"}, "zh"},
      {"auto", {"C"}, "en"},
      {"klingon", {}, "en"},
      {"AR", {"POSIX"}, "en"},
  };
  for (const auto& c : cases) EXPECT_EQ(menu_language(c.setting, c.locale), c.language) << c.setting;
}

}  // namespace
}  // namespace quillary
