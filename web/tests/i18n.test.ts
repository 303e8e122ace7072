/// <reference types="node" />
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { LANGUAGES, LANGUAGE_NAMES, localeOf, lookup, placeholdersOf, resolveLanguage, spellShortcut } from '../src/i18n';
import { TABLES } from '../src/i18n/tables';
import { en } from '../src/i18n/tables/en';

const FSI = '\u2068';
const PDI = '\u2069';
const GLYPHS = /[⌘⌥⇧⌃↵]/g;

describe('translation tables', () => {
  const keys = Object.keys(en).sort();

  test('the public show\'s help line names the room size in every language', () => {
    for (const language of LANGUAGES) {
      const text = (TABLES[language] as Record<string, string>)['present.publicHelp'] ?? '';
      assert.ok(text.includes('{max}'), `${language}: ${text}`);
    }
  });

  for (const language of LANGUAGES) {
    test(`${language} has every key, the English placeholders and the shortcut glyphs`, () => {
      const table = TABLES[language] as Record<string, string>;
      assert.deepEqual(Object.keys(table).sort(), keys);
      for (const key of keys) {
        const text = table[key] ?? '';
        const reference = (en as Record<string, string>)[key] ?? '';
        assert.ok(text.trim(), `${language} ${key} is empty`);
        assert.deepEqual(placeholdersOf(text).sort(), placeholdersOf(reference).sort(), `${language} ${key} placeholders`);
        assert.deepEqual(text.match(GLYPHS) ?? [], reference.match(GLYPHS) ?? [], `${language} ${key} glyphs`);
      }
    });
  }

  test('the telling texts read exactly as given', () => {
    const telling: Record<string, [string, string]> = {
      'doc.untitled': ['Untitled', '未命名画稿'],
      'doc.sample': ['Waveform Study', '波形研究'],
      'tabs.launcher': ['Start', '开始'],
      'tabs.limitReached': ['Open tab limit reached ({max}). Close a tab or raise the limit in Settings → General.', '已达到同时打开上限（{max} 个标签页），请先关闭部分标签或在「设置 → 通用」中调高上限'],
      'unsaved.singleTitle': ['Save changes to “{name}”?', '「{name}」有未保存的更改'],
      'unsaved.multiTitle': ['{count} drawings have unsaved changes', '有 {count} 个画稿包含未保存的更改'],
      'status.saveCopy': ['Could not save to disk. You can save a copy.', '磁盘保存失败。可另存副本。'],
      'status.recoveredCopy': ['Draft recovered. You can save a copy.', '已恢复草稿。可另存副本。'],
      'engine.textPlaceholder': ['Type here', '输入文字'],
      'engine.branchYes': ['Yes', '是'],
      'engine.branchNo': ['No', '否'],
      'mind.root': ['Central topic', '中心主题'],
      'mind.topic': ['Branch topic', '分支主题'],
      'mind.hint': ['Tab adds a child · Enter to finish · Shift+Enter for a new line', 'Tab 添加子主题 · Enter 完成 · Shift+Enter 换行'],
      'ui.shortcutHint': ['⌘↵ Done · Esc Cancel', '⌘↵ 完成 · Esc 取消'],
      'ui.objects': ['Objects: {n}', '对象数量：{n}'],
      'ui.pixels': ['{n} px', '{n} 像素'],
      'launcher.timeMinutes': ['{n}m ago', '{n} 分钟前'],
      'launcher.timeHours': ['{n}h ago', '{n} 小时前'],
      'launcher.missingFile': ['Drawing moved or deleted; removed from recent list', '画稿已移动或不存在，已从最近记录移除'],
      'history.hint': [en['history.hint'], '画稿保存到本机后，每隔至少 5 分钟为改动留一个版本。命名版本可长期保留，打开副本即可继续编辑。'],
      'history.confirm': ['Delete local version “{name}”?', '删除本机的「{name}」历史版本？'],
      'export.empty': ['Add or select content to export', '请先添加或选择要导出的内容'],
      'export.save': ['Export file…', '导出文件…'],
      'color.modeSmart': ['Smart', '智能'],
      'color.modeFixed': ['Fixed', '固定'],
      'files.revealWindows': ['Show in File Explorer', '在文件资源管理器中显示'],
      // Linux spelling of the reveal item.
      'tabs.reveal': ['Show in File Manager', '在文件管理器中显示'],
    };
    for (const [key, [english, chinese]] of Object.entries(telling)) {
      assert.deepEqual([TABLES.en[key as keyof typeof en], TABLES.zh[key as keyof typeof en]], [english, chinese], key);
    }
    assert.ok(en['history.hint'].startsWith('Changes to saved drawings are checkpointed at most once every 5 minutes.'));
  });

  test('every language has its name and locale', () => {
    assert.equal(LANGUAGES.length, 10);
    assert.deepEqual([LANGUAGE_NAMES.zh, LANGUAGE_NAMES.ar], ['简体中文', 'العربية']);
    assert.deepEqual([localeOf('zh'), localeOf('de'), localeOf('ar')], ['zh-CN', 'de', 'ar']);
  });
});

describe('choosing the language', () => {
  test('codes, system preferences and the fallbacks', () => {
    const cases: Array<[unknown, string[], string]> = [
      ['auto', ['pt-BR', 'de-AT'], 'de'],
      ['auto', ['pt-BR'], 'en'],
      ['auto', ['zh_TW'], 'zh'],
      ['auto', [], 'zh'],
      ['ja', ['de'], 'ja'],
      ['klingon', ['FR-ca'], 'fr'],
      [undefined, ['ko-KR', 'en'], 'ko'],
      ['auto', ['AR'], 'ar'],
    ];
    for (const [value, preferred, expected] of cases) {
      assert.equal(resolveLanguage(value, preferred), expected, `${String(value)} ${preferred.join(',')}`);
    }
  });
});

describe('lookup', () => {
  test('the tab limit in English and Arabic', () => {
    assert.equal(lookup(TABLES, 'en', 'tabs.limitReached', { max: 20 }, false),
      'Open tab limit reached (20). Close a tab or raise the limit in Settings → General.');
    const arabic = lookup(TABLES, 'ar', 'tabs.limitReached', { max: 20 }, false);
    assert.ok(arabic.includes(`(${FSI}${new Intl.NumberFormat('ar').format(20)}${PDI})`), arabic);
  });

  test('numbers use the locale grouping; other values are shown as text', () => {
    assert.equal(lookup(TABLES, 'de', 'ui.objects', { n: 1234 }, false), 'Objekte: 1.234');
    assert.equal(lookup(TABLES, 'en', 'ui.objects', { n: 1234 }, false), 'Objects: 1,234');
    assert.equal(lookup(TABLES, 'en', 'status.renamedTo', { name: 'Plan 2024' }, false), 'Renamed to Plan 2024');
    assert.equal(lookup(TABLES, 'ar', 'status.renamedTo', { name: 'Plan' }, false), `تمت إعادة التسمية إلى ${FSI}Plan${PDI}`);
  });

  test('numbers that name something (a port, a room code, an HTTP status) are never grouped', () => {
    for (const language of ['en', 'de', 'fr', 'ar'] as const) {
      const meta = lookup(TABLES, language, 'settings.mcp.readyMeta', { port: 41579 }, false).replace(/[\u2068\u2069]/g, '');
      assert.ok(meta.includes('127.0.0.1:41579'), `${language}: ${meta}`);
      const room = lookup(TABLES, language, 'present.roomStatus', { viewers: 1200, max: 5000, code: 123456 }, false).replace(/[\u2068\u2069]/g, '');
      assert.ok(room.includes('123456'), `${language}: ${room}`);
      assert.ok(!room.includes('1200') && !room.includes('5000'), `counts keep the locale grouping: ${room}`);
    }
  });

  test('missing or null parameters give empty text; unknown braces stay', () => {
    assert.equal(lookup(TABLES, 'en', 'present.roomStatus', { viewers: 3, max: null }, false), '3 /  viewers · Room ');
    const tables = { en: { 'x.y': 'a {b-c} {d}' } };
    assert.equal(lookup(tables, 'en', 'x.y', {}, false), 'a {b-c} ');
    assert.equal(lookup(tables, 'en', 'x.y', undefined, false), 'a {b-c} {d}');
  });

  test('fallback to English, then to the key', () => {
    const tables = { en: { 'a.b': 'English', 'c.d': 'Only English' }, ko: { 'a.b': '한국어' } };
    assert.equal(lookup(tables, 'ko', 'a.b', undefined, false), '한국어');
    assert.equal(lookup(tables, 'ko', 'c.d', undefined, false), 'Only English');
    assert.equal(lookup(tables, 'ko', 'e.f', undefined, false), 'e.f');
  });

  test('the shortcut hint is spelled for the platform', () => {
    assert.equal(lookup(TABLES, 'en', 'ui.shortcutHint', undefined, false), 'Ctrl+Enter Done · Esc Cancel');
    assert.equal(lookup(TABLES, 'en', 'ui.shortcutHint', undefined, true), '⌘↵ Done · Esc Cancel');
  });
});

describe('shortcut spelling', () => {
  const cases: Array<[string, string]> = [['⌘T', 'Ctrl+T'], ['⇧⌘S', 'Shift+Ctrl+S'], ['⌥⌃X', 'Alt+Ctrl+X'], ['⌘↵', 'Ctrl+Enter'], ['Esc', 'Esc']];
  for (const [mac, other] of cases) {
    test(`${mac} → ${other}`, () => {
      assert.equal(spellShortcut(mac, false), other);
      assert.equal(spellShortcut(mac, true), mac);
    });
  }
});
