// The one place the pages reach the translation module. Until the shared module lands this holds
// a small stand-in with the texts the shell needs in English and Chinese (same interface).
type Table = Record<string, string>;

const en: Table = {
  'doc.untitled': 'Untitled', 'doc.sample': 'Waveform Study',
  'tabs.launcher': 'Start', 'tabs.newTab': 'New Tab', 'tabs.close': 'Close', 'tabs.closeOthers': 'Close Other Tabs',
  'tabs.closeRight': 'Close Tabs to the Right', 'tabs.reveal': 'Show in File Manager',
  'tabs.limitReached': 'Open tab limit reached ({max}). Close a tab or raise the limit in Settings → General.',
  'menu.new': 'New Drawing', 'menu.open': 'Open…', 'menu.save': 'Save', 'menu.saveAs': 'Save a Copy…',
  'menu.rulers': 'Show Rulers', 'menu.zen': 'Zen Mode', 'menu.launcher': 'Welcome Screen', 'menu.settings': 'Settings',
  'history.menu': 'Local Version History',
  'status.draft': 'Local draft', 'status.dirty': 'Unsaved changes', 'status.saving': 'Saving…',
  'status.saved': 'Saved to disk', 'status.opened': 'Opened from disk', 'status.renamed': 'Renamed',
  'status.renamedTo': 'Renamed to {name}', 'status.saveFailed': 'Save failed',
  'status.saveCopy': 'Could not save to disk. You can save a copy.', 'status.recovered': 'Draft recovered',
  'status.recoveredCopy': 'Draft recovered. You can save a copy.', 'status.openFailed': 'Could not open the workspace',
  'status.exampleFailed': 'Could not open the sample drawing',
  'unsaved.singleTitle': 'Save changes to “{name}”?',
  'unsaved.singleDesc': 'Your changes will be lost if you don’t save them.',
  'unsaved.multiTitle': '{count} drawings have unsaved changes',
  'unsaved.multiDesc': 'Save them before quitting, or discard every unsaved change.',
  'unsaved.save': 'Save', 'unsaved.saveAll': 'Save All', 'unsaved.discard': 'Don’t Save',
  'unsaved.discardAll': 'Discard All', 'unsaved.cancel': 'Cancel',
  'sidebar.project': 'Project', 'sidebar.search': 'Filter files', 'sidebar.example': 'Sample drawing',
  'sidebar.openFile': 'Open file…', 'sidebar.trigger': 'Projects', 'sidebar.pin': 'Pin sidebar', 'sidebar.unpin': 'Unpin sidebar',
  'launcher.tagline': 'Sketch, diagram and present on one calm canvas.', 'launcher.newCanvas': 'New canvas',
  'launcher.openLocal': 'Open a drawing', 'launcher.example': 'Sample drawing', 'launcher.recentDrawings': 'Recent drawings',
  'launcher.emptyRecent': 'Drawings you open or save appear here.', 'launcher.missingFile': 'File not found',
  'launcher.timeJustNow': 'just now', 'launcher.timeMinutes': '{n} min ago', 'launcher.timeHours': '{n} h ago',
  'launcher.timeYesterday': 'yesterday', 'launcher.quickStart': 'Start',
  'ui.close': 'Close', 'ui.search': 'Search', 'ui.actions': 'Menu', 'ui.transparent': 'None', 'ui.rename': 'Double-click to rename',
  'present.title': 'Present', 'present.start': 'Present',
  'view.paperHeading': 'Paper', 'view.fit': 'Fit to window',
  'tool.select': 'Select', 'tool.pan': 'Pan', 'tool.pen': 'Pen', 'tool.eraser': 'Eraser', 'tool.rectangle': 'Rectangle',
  'tool.ellipse': 'Ellipse', 'tool.text': 'Text', 'tool.inspector': 'Style', 'tool.zoomIn': 'Zoom in', 'tool.zoomOut': 'Zoom out',
  'flow.nodes': 'Flowchart', 'mind.tool': 'Mind map', 'magnet.tool': 'Magnets',
  'paper.paper': 'Paper', 'paper.grid': 'Grid', 'paper.white': 'White', 'paper.watercolor': 'Watercolour',
  'paper.linen': 'Linen', 'paper.kraft': 'Kraft', 'paper.engineering': 'Engineering', 'paper.blueprint': 'Blueprint',
  'paper.slate': 'Slate',
  'settings.winTitle': 'Quillary Settings', 'settings.header': 'Settings', 'settings.tab.general': 'General',
  'settings.tab.canvas': 'Canvas', 'settings.tab.mcp': 'MCP Service', 'settings.group.launch': 'Start-up',
  'settings.launchMode.title': 'When Quillary opens',
  'settings.launchMode.desc': 'Show the start screen with recent work, or go straight to a new blank canvas',
  'settings.launchMode.launcher': 'Show the start screen (recent work)', 'settings.launchMode.blank': 'Go straight to a new blank canvas',
  'settings.launcherView.title': 'Start screen layout', 'settings.launcherView.desc': 'How folders are arranged on the start screen',
  'settings.launcherView.cards': 'Cards', 'settings.launcherView.list': 'List',
  'settings.group.appearance': 'Appearance, language and storage', 'settings.language.title': 'Interface language',
  'settings.language.desc': 'Switch the language of the interface; applies at once', 'settings.language.auto': 'Follow the system',
  'settings.appearance.title': 'Appearance', 'settings.appearance.desc': 'A light gallery paper or a dark studio',
  'settings.appearance.light': 'Light', 'settings.appearance.dark': 'Dark',
  'settings.chromeTheme.title': 'Floating toolbar and panels',
  'settings.chromeTheme.desc': 'Light or dark style for the dock, the inspector and floating menus',
  'settings.chromeTheme.dark': 'Dark', 'settings.chromeTheme.light': 'Light',
  'settings.autoSave.title': 'Save drafts and open drawings automatically',
  'settings.autoSave.desc': 'Writes the local draft or the file 400 ms after editing stops',
  'settings.group.canvas': 'Default canvas', 'settings.defaultBg.title': 'Paper for new drawings',
  'settings.defaultBg.desc': 'The background texture of every new blank drawing', 'settings.showRulers.title': 'Show rulers by default',
  'settings.showRulers.desc': 'Pixel rulers along the top and left of the canvas', 'settings.strokeWidth.title': 'Default pen width',
  'settings.strokeWidth.desc': 'Initial stroke width for new or reset workspaces (1–80 px)',
  'settings.group.mcp': 'Local MCP bridge', 'settings.mcp.status': 'Bridge status', 'settings.mcp.checking': 'Checking…',
  'settings.mcp.running': 'Running', 'settings.mcp.stopped': 'Stopped', 'settings.mcp.readyMeta': 'Local bridge ready · 127.0.0.1:{port}',
  'settings.mcp.stoppedMeta': 'The bridge is not running.', 'settings.mcp.configTitle': 'Client configuration',
  'settings.mcp.copyJson': 'Copy JSON', 'settings.mcp.copied': 'MCP config JSON copied',
};

const zh: Table = {
  'doc.untitled': '未命名画稿', 'doc.sample': '波形研究', 'tabs.launcher': '开始', 'tabs.newTab': '新建标签页',
  'tabs.close': '关闭', 'tabs.closeOthers': '关闭其他标签页', 'tabs.closeRight': '关闭右侧标签页', 'tabs.reveal': '在文件管理器中显示',
  'tabs.limitReached': '已达到同时打开上限（{max} 个标签页），请先关闭部分标签或在「设置 → 通用」中调高上限',
  'menu.new': '新建画稿', 'menu.open': '打开…', 'menu.save': '保存', 'menu.saveAs': '另存副本…', 'menu.rulers': '显示标尺',
  'menu.zen': '禅模式', 'menu.launcher': '欢迎屏幕', 'menu.settings': '设置', 'history.menu': '本地版本历史',
  'status.draft': '本地草稿', 'status.dirty': '有未保存修改', 'status.saving': '正在保存…', 'status.saved': '已保存到磁盘',
  'status.opened': '已从磁盘打开', 'status.renamed': '已重命名', 'status.renamedTo': '已重命名为 {name}', 'status.saveFailed': '保存失败',
  'status.saveCopy': '磁盘保存失败。可另存副本。', 'status.recovered': '已恢复草稿', 'status.recoveredCopy': '已恢复草稿。可另存副本。',
  'status.openFailed': '工作台未能打开', 'status.exampleFailed': '无法打开示例画稿',
  'unsaved.singleTitle': '「{name}」有未保存的更改', 'unsaved.singleDesc': '如果不保存，你的更改将会丢失。',
  'unsaved.multiTitle': '有 {count} 个画稿包含未保存的更改', 'unsaved.multiDesc': '退出前保存它们，或放弃所有未保存的更改。',
  'unsaved.save': '保存', 'unsaved.saveAll': '全部保存', 'unsaved.discard': '不保存', 'unsaved.discardAll': '全部放弃', 'unsaved.cancel': '取消',
  'launcher.newCanvas': '新建画布', 'launcher.openLocal': '打开画稿', 'launcher.example': '示例画稿', 'launcher.recentDrawings': '最近画稿',
  'launcher.tagline': '在一张安静的画布上速写、绘图与演示。', 'launcher.emptyRecent': '打开或保存的画稿会出现在这里。',
  'settings.winTitle': 'Quillary 设置', 'settings.header': '设置', 'settings.tab.general': '通用', 'settings.tab.canvas': '画布',
  'settings.tab.mcp': 'MCP 服务', 'settings.group.launch': '启动行为', 'settings.launchMode.title': '打开 Quillary 时',
  'settings.launchMode.desc': '选择启动后显示最近项目启动屏幕，或直接进入新的空白画布',
  'settings.launchMode.launcher': '显示启动屏幕（最近项目）', 'settings.launchMode.blank': '直接进入新的空白画布',
  'settings.launcherView.title': '启动屏幕默认视图', 'settings.launcherView.desc': '在启动屏幕中展示常用目录的排列方式',
  'settings.launcherView.cards': '卡片', 'settings.launcherView.list': '列表', 'settings.group.appearance': '外观、语言与存储',
  'settings.language.title': '界面语言', 'settings.language.desc': '切换桌面端界面显示语言，即时生效', 'settings.language.auto': '跟随系统',
  'settings.appearance.title': '界面外观', 'settings.appearance.desc': '切换浅色画廊纸面或深色暗房工作室',
  'settings.appearance.light': '浅色', 'settings.appearance.dark': '深色', 'settings.chromeTheme.title': '悬浮工具栏与面板',
  'settings.chromeTheme.desc': '单独设置底部工具坞、属性面板与悬浮菜单的明暗风格', 'settings.chromeTheme.dark': '暗黑',
  'settings.chromeTheme.light': '明亮', 'settings.autoSave.title': '自动保存草稿与已打开画稿',
  'settings.autoSave.desc': '编辑停止 400ms 后自动写入本地草稿或磁盘文件', 'settings.group.canvas': '默认画布',
  'settings.defaultBg.title': '新建画稿默认画纸', 'settings.defaultBg.desc': '每次新建空白画稿时使用的背景纹理',
  'settings.showRulers.title': '默认显示标尺', 'settings.showRulers.desc': '在画布顶部与左侧显示像素标尺刻度',
  'settings.strokeWidth.title': '默认画笔粗细', 'settings.strokeWidth.desc': '新建或重置工作区时的初始描边线宽（1–80 px）',
  'settings.group.mcp': '本地 MCP 控制桥', 'settings.mcp.running': '运行中', 'settings.mcp.stopped': '已停止',
  'settings.mcp.readyMeta': '本地控制桥就绪 · 127.0.0.1:{port}', 'settings.mcp.copied': '已复制 MCP 配置 JSON',
  'settings.mcp.copyJson': '复制 JSON', 'settings.mcp.configTitle': '客户端配置',
  'paper.paper': '纸张', 'paper.grid': '方格', 'paper.white': '白纸', 'paper.watercolor': '水彩纸', 'paper.linen': '亚麻',
  'paper.kraft': '牛皮纸', 'paper.engineering': '工程纸', 'paper.blueprint': '蓝图', 'paper.slate': '石板',
};

const tables: Record<string, Table> = { en, zh };
export const languages = ['zh', 'en', 'ru', 'ja', 'fr', 'de', 'ko', 'it', 'es', 'ar'] as const;
export const languageNames: Record<string, string> = {
  zh: '简体中文', en: 'English', ru: 'Русский', ja: '日本語', fr: 'Français', de: 'Deutsch', ko: '한국어', it: 'Italiano',
  es: 'Español', ar: 'العربية',
};
let current = 'en';

export function resolveLanguage(value: string | null | undefined, preferred: readonly string[] = navigator.languages): string {
  if (value && (languages as readonly string[]).includes(value)) return value;
  const list = preferred.length ? preferred : ['zh'];
  for (const tag of list) {
    const code = tag.split(/[-_]/)[0]?.toLowerCase() ?? '';
    if ((languages as readonly string[]).includes(code)) return code;
  }
  return 'en';
}

export const currentLanguage = (): string => current;
export const locale = (code = current): string => (code === 'zh' ? 'zh-CN' : code);

export function setLanguage(value: string | null | undefined): string {
  current = resolveLanguage(value);
  const root = document.documentElement;
  root.lang = locale();
  root.dir = current === 'ar' ? 'rtl' : 'ltr';
  translateDocument();
  return current;
}

export function t(key: string, params?: Record<string, unknown>): string {
  const text = tables[current]?.[key] ?? en[key] ?? key;
  if (!params) return text;
  return text.replace(/\{(\w+)\}/g, (_, name: string) => {
    const value = params[name];
    if (value === undefined || value === null) return '';
    const shown = typeof value === 'number' ? value.toLocaleString(locale()) : String(value);
    return current === 'ar' ? `\u2068${shown}\u2069` : shown;
  });
}

export const shortcutText = (text: string): string => text;

export function translateDocument(root: ParentNode = document): void {
  for (const el of root.querySelectorAll<HTMLElement>('[data-i18n]')) {
    const key = el.dataset.i18n ?? '';
    el.textContent = el.dataset.i18nShortcut ? `${t(key)} (${shortcutText(el.dataset.i18nShortcut)})` : t(key);
  }
  for (const attribute of ['placeholder', 'title', 'aria-label', 'label']) {
    const data = `data-i18n-${attribute}`;
    for (const el of root.querySelectorAll<HTMLElement>(`[${data}]`)) {
      const key = el.getAttribute(data) ?? '';
      const shortcut = attribute === 'title' ? el.dataset.i18nShortcut : undefined;
      el.setAttribute(attribute, shortcut ? `${t(key)} (${shortcutText(shortcut)})` : t(key));
    }
  }
}
