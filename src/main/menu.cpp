#include "main/menu.hpp"

#include <array>

namespace quillary {

namespace {

using enum MenuItemKind;

constexpr std::array kAppMenu{
    MenuItem{About, "关于 Quillary"},
    MenuItem{Separator},
    MenuItem{Custom, "设置…", "settings", "<Control>comma"},
    MenuItem{Separator},
    MenuItem{Custom, "退出 Quillary", "quit", "<Control>q"},
};

constexpr std::array kFileMenu{
    MenuItem{Custom, "新建画稿", "new", "<Control>n"},
    MenuItem{Custom, "新建标签页", "new-tab", "<Control>t"},
    MenuItem{Custom, "打开画稿…", "open", "<Control>o"},
    MenuItem{Custom, "保存", "save", "<Control>s"},
    MenuItem{Custom, "另存为…", "save-as", "<Control><Shift>s"},
    MenuItem{Separator},
    MenuItem{Custom, "关闭当前标签页", "close-tab", "<Control>w"},
    MenuItem{Custom, "显示启动屏幕", "launcher", "<Control><Shift>w"},
};

constexpr std::array kEditMenu{
    MenuItem{Undo, "撤销", {}, "<Control>z"},
    MenuItem{Redo, "重做", {}, "<Control><Shift>z"},
    MenuItem{Separator},
    MenuItem{Cut, "剪切", {}, "<Control>x"},
    MenuItem{Copy, "拷贝", {}, "<Control>c"},
    MenuItem{Paste, "粘贴", {}, "<Control>v"},
    MenuItem{SelectAll, "全选", {}, "<Control>a"},
};

constexpr std::array kViewMenu{
    MenuItem{FullScreen, "切换全屏幕", {}, "F11"},
};

constexpr std::array kMenus{
    Menu{"Quillary", kAppMenu},
    Menu{"文件", kFileMenu},
    Menu{"编辑", kEditMenu},
    Menu{"视图", kViewMenu},
};

}  // namespace

std::span<const Menu> application_menus() { return kMenus; }

}  // namespace quillary
