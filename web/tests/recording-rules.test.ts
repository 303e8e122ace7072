/// <reference types="node" />
// The show recorder's rules and what it exports: frame pacing, repeats, thinning, the minimum
// duration, comment times, the minutes text and the replay page's safety.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { mmss } from '../src/recording/clock-text';
import { minutesMarkdown } from '../src/recording/minutes';
import { canvasOutline } from '../src/recording/outline';
import { startPublicCapture } from '../src/recording/public-capture';
import { type Recording, ShowRecorder, thinFrames } from '../src/recording/recorder';
import { replayPage } from '../src/recording/replay-page';

/** A recorder on a clock the test moves. */
function recorder(start = 1_000_000) {
  const clock = { now: start };
  const r = new ShowRecorder(() => clock.now);
  return { r, clock, at: (ms: number) => (clock.now = start + ms) };
}

describe('frames', () => {
  test('pacing, repeats, empty pictures and forcing, step by step', () => {
    const { r, at } = recorder();
    r.start('  ', 'lan');
    // [time since start, picture, forced, stored?]
    const steps: [number, string | null, boolean, boolean][] = [
      [0, 'A', false, true],
      [399, 'B', false, false], // under 400 ms since the last stored frame
      [400, 'A', false, false], // identical to the last stored picture
      [401, 'B', false, true],
      [500, 'C', true, true], // forced: no pacing
      [510, 'C', true, true], // forced: a repeat is kept
      [2000, null, false, false], // the capture failed
      [2000, '', true, false], // empty even when forced
    ];
    for (const [t, picture, force, stored] of steps) {
      at(t);
      assert.equal(r.recordFrame(picture, force), stored, `${t} ms, ${picture}`);
    }
    at(2500);
    const recording = r.finish() as Recording;
    assert.deepEqual(recording.frames.map((f) => [f.t, f.jpeg]), [[0, 'A'], [401, 'B'], [500, 'C'], [510, 'C']]);
    assert.equal(recording.title, 'Quillary 演示');
    assert.equal(recording.mode, 'lan');
  });

  test('a picture maker runs only when a frame is due, and a throwing one stores nothing', () => {
    const { r, at } = recorder();
    r.start('T', 'local');
    let calls = 0;
    r.recordFrame(() => (calls += 1, 'A'));
    at(100);
    r.recordFrame(() => (calls += 1, 'B'));
    assert.equal(calls, 1);
    at(600);
    assert.equal(r.recordFrame(() => { throw new Error('tainted'); }), false);
    assert.equal(r.recordFrame('B'), true, 'the failure did not count as a capture');
  });

  test('nothing is recorded while inactive', () => {
    const { r } = recorder();
    assert.equal(r.recordFrame('A', true), false);
    r.recordComment({ author: 'a', text: 'x', danmaku: true, fromHost: false });
    assert.equal(r.finish(), null);
  });

  test('thinning halves the older half only when the limit is passed', () => {
    const cases: [number, number][] = [[450, 450], [451, 113 + 226], [900, 225 + 450]];
    for (const [count, kept] of cases) {
      const frames = Array.from({ length: count }, (_, i) => i);
      const thinned = thinFrames(frames);
      assert.equal(thinned.length, kept, `${count} frames`);
    }
    const thinned = thinFrames(Array.from({ length: 451 }, (_, i) => i));
    assert.deepEqual(thinned.slice(0, 3), [0, 2, 4]);
    assert.equal(thinned[112], 224);
    assert.deepEqual(thinned.slice(113), Array.from({ length: 226 }, (_, i) => 225 + i));
  });

  test('a long show stays bounded and keeps its newest frame', () => {
    const { r, at } = recorder();
    r.start('T', 'local');
    for (let i = 0; i < 2000; i += 1) {
      at(i * 400);
      r.recordFrame(`frame-${i}`);
    }
    const recording = r.finish() as Recording;
    assert.ok(recording.frames.length <= 450);
    assert.equal(recording.frames.at(-1)?.jpeg, 'frame-1999');
    assert.ok(recording.frames.every((f, i, all) => i === 0 || f.t > (all[i - 1] as { t: number }).t));
  });
});

describe('duration and comments', () => {
  test('the duration is the longest of 1000 ms, the elapsed time, the last frame and the last comment', () => {
    const start = 5_000_000;
    // [stop after, frame at, comment ts offset, expected duration]
    const cases: [number, number | null, number | null, number][] = [
      [300, 0, null, 1000], // stopped after 0.3 s with one frame
      [2500, 0, null, 2500],
      [1200, null, 4000, 4000], // a comment stamped later than the stop
      [0, null, null, -1], // nothing recorded: no recording
    ];
    for (const [stop, frame, comment, expected] of cases) {
      const { r, at } = recorder(start);
      r.start('T', 'local');
      if (frame !== null) r.recordFrame('A');
      if (comment !== null) r.recordComment({ ts: start + comment, author: 'a', text: 'x', danmaku: true, fromHost: false });
      at(stop);
      const recording = r.finish();
      assert.equal(recording ? recording.durationMs : -1, expected, `stop ${stop}, frame ${frame}, comment ${comment}`);
    }
  });

  test('comments take their own time, or now without one, never before the start, in time order', () => {
    const { r, at } = recorder(10_000);
    r.start('T', 'public');
    at(700);
    r.recordComment({ ts: 10_000 + 300, author: 'Ann', text: 'late', danmaku: true, fromHost: false });
    r.recordComment({ author: 'Host', text: 'now', danmaku: false, fromHost: true });
    r.recordComment({ ts: 10_000 - 50, author: 'Bo', text: 'early', danmaku: true, fromHost: false });
    r.recordComment({ ts: 0, author: 'Cy', text: 'no clock', danmaku: true, fromHost: false });
    const recording = r.finish() as Recording;
    assert.deepEqual(recording.comments.map((c) => [c.t, c.text]), [[0, 'early'], [300, 'late'], [700, 'now'], [700, 'no clock']]);
  });

  test('a new start forgets the previous show', () => {
    const { r } = recorder();
    r.start('One', 'local');
    r.recordFrame('A');
    r.start('Two', 'local');
    r.recordComment({ author: 'a', text: 'x', danmaku: true, fromHost: false });
    const recording = r.finish() as Recording;
    assert.deepEqual([recording.title, recording.frames.length, recording.comments.length], ['Two', 0, 1]);
  });

  test('MM:SS', () => {
    const cases: [number, string][] = [[-5, '00:00'], [999, '00:00'], [61_000, '01:01'], [6_000_000, '100:00']];
    for (const [ms, text] of cases) assert.equal(mmss(ms), text);
  });
});

const node = (id: string, title: string) => ({ type: 'Group', sketchloomId: id, sketchloomNode: 'rectangle', objects: [{ type: 'Rect' }, { type: 'Textbox', text: title }] });
const link = (from: string, to: string, title?: string) => ({ type: 'Path', sketchloomId: `${from}-${to}`, sketchloomConnection: { start: { x: 0, y: 0, nodeId: from }, end: { x: 1, y: 1, nodeId: to }, title } });

const recording: Recording = {
  title: 'Quillary · 实时演示',
  mode: 'lan',
  startedAt: 0,
  durationMs: 83_500,
  frames: [{ t: 0, jpeg: 'AAAA' }],
  comments: [
    { t: 1200, author: 'Ann', text: 'Nice', danmaku: true, fromHost: false },
    { t: 61_000, author: '主持人', text: 'Thanks', danmaku: true, fromHost: true },
    { t: 62_000, author: 'Bo', text: 'quiet', danmaku: false, fromHost: false },
  ],
};

describe('minutes', () => {
  const objects = [
    { type: 'Textbox', text: '  Agenda  ' },
    { type: 'Textbox', text: '   ' },
    node('a', 'Start\nhere'),
    node('b', 'Say "yes"?'),
    node('c', ''),
    link('a', 'b', 'go | now\n'),
    link('b', 'a'),
    link('b', 'c', 'to an untitled node'),
    { type: 'Textbox', text: 'go | now', sketchloomConnectionLabel: 'a-b' },
    { type: 'Rect' },
  ];

  test('the whole text: header, canvas summary, Mermaid flowchart and comments', () => {
    const text = minutesMarkdown(recording, canvasOutline(objects), { includeComments: true, startedText: '2026/12/15 14:00' });
    assert.equal(text, [
      '# Quillary · 实时演示 — 演示纪要',
      '',
      '- **开始时间**：2026/12/15 14:00',
      '- **演示时长**：01:23',
      '- **演示模式**：lan',
      '',
      '## 画布内容摘要',
      '',
      '- Agenda',
      '- **[节点]** Start here',
      '- **[节点]** Say "yes"?',
      '',
      '## 流程图结构',
      '',
      '```mermaid',
      'flowchart TD',
      '  N1["Start here"] -->|go   now| N2["Say  yes ?"]',
      '  N2["Say  yes ?"] --> N1["Start here"]',
      '```',
      '',
      '## 观众评论与弹幕记录',
      '',
      '- `[00:01]` **Ann** · 弹幕：Nice',
      '- `[01:01]` **主持人** · 主持人：Thanks',
      '- `[01:02]` **Bo**：quiet',
      '',
    ].join('\n'));
  });

  test('viewers\' names and comments are shown as written, never as Markdown', () => {
    const hostile = { ...recording, comments: [{ t: 0, author: '**Boss** [me]', text: '[click](https://evil.example) <b>hi</b> `x`\n# Heading | *a*_b_~c~', danmaku: false, fromHost: false }] };
    const text = minutesMarkdown(hostile, canvasOutline([]), { includeComments: true, startedText: 'x' });
    assert.ok(text.includes(
      '- `[00:00]` **\\*\\*Boss\\*\\* \\[me\\]**：\\[click\\](https://evil.example) \\<b\\>hi\\</b\\> \\`x\\` # Heading \\| \\*a\\*\\_b\\_\\~c\\~',
    ), text);
  });

  test('sections appear only with their content', () => {
    const cases: [string, unknown[], boolean, string[], string[]][] = [
      ['empty canvas, comments excluded', [], false, [], ['## 画布内容摘要', '## 流程图结构', '## 观众评论']],
      ['nodes without connections', [node('a', 'A')], true, ['## 画布内容摘要', '## 观众评论'], ['## 流程图结构']],
      ['a connection to an unknown node', [node('a', 'A'), link('a', 'zz')], true, ['- **[节点]** A'], ['## 流程图结构']],
      ['texts only', [{ type: 'IText', text: 'Hi' }], false, ['- Hi'], ['[节点]', '## 观众评论']],
    ];
    for (const [what, objects, includeComments, present, absent] of cases) {
      const text = minutesMarkdown(recording, canvasOutline(objects as never), { includeComments, startedText: 'x' });
      for (const part of present) assert.ok(text.includes(part), `${what}: ${part}`);
      for (const part of absent) assert.ok(!text.includes(part), `${what}: no ${part}`);
    }
  });
});

describe('replay page', () => {
  const hostile: Recording = {
    ...recording,
    title: 'Q&A <b>"bold"</b>',
    comments: [{ t: 10, author: '<img src=x onerror=alert(1)>', text: '</script><script>alert(1)</script>', danmaku: true, fromHost: false }],
  };

  test('viewer text never leaves the script data, and the policy admits only the page itself', async () => {
    const html = await replayPage(hostile, { includeComments: true, startedText: '<now>' });
    assert.equal(html.match(/<script>/g)?.length, 1);
    assert.equal(html.match(/<\/script>/g)?.length, 1);
    assert.ok(!html.includes('<img src=x'));
    assert.ok(html.includes('\\u003c/script>\\u003cscript>alert(1)\\u003c/script>'));
    assert.ok(html.includes('<title>Q&amp;A &lt;b&gt;&quot;bold&quot;&lt;/b&gt; · 演示回放</title>'));
    assert.ok(html.includes('&lt;now&gt;'));
    const csp = /http-equiv="Content-Security-Policy" content="([^"]+)"/.exec(html)?.[1] ?? '';
    assert.match(csp, /default-src 'none'/);
    const script = /<script>([\s\S]*)<\/script>/.exec(html)?.[1] ?? '';
    const digest = Buffer.from(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(script))).toString('base64');
    assert.ok(csp.includes(`script-src 'sha256-${digest}'`), 'the script is admitted by its hash');
  });

  test('without comments: no side panel and no comment toggle, and no comment in the data', async () => {
    const html = await replayPage(hostile, { includeComments: false, startedText: 'x' });
    assert.ok(!html.includes('<aside'));
    assert.ok(!html.includes('id="danmaku"'));
    assert.ok(!html.includes('alert(1)'));
    const withComments = await replayPage(hostile, { includeComments: true, startedText: 'x' });
    assert.ok(withComments.includes('观众互动 (1)'));
    assert.ok(withComments.includes('弹幕: 开'));
  });
});

describe('public shows', () => {
  test('a forced picture at once, then one every 900 ms only while unpaused and changed', (t) => {
    t.mock.timers.enable({ apis: ['setInterval'] });
    const taken: boolean[] = [];
    const show = { paused: false, changed: false, takeChanged() {
      const was = this.changed;
      this.changed = false;
      return was;
    } };
    const stop = startPublicCapture((force) => taken.push(force), show);
    assert.deepEqual(taken, [true]);
    t.mock.timers.tick(900);
    assert.deepEqual(taken, [true], 'nothing changed');
    show.changed = true;
    t.mock.timers.tick(899);
    assert.equal(taken.length, 1);
    t.mock.timers.tick(1);
    assert.deepEqual(taken, [true, false]);
    show.changed = true;
    show.paused = true;
    t.mock.timers.tick(900);
    assert.equal(taken.length, 2, 'paused');
    show.paused = false;
    t.mock.timers.tick(900);
    assert.equal(taken.length, 3, 'the change made while paused is taken after resuming');
    stop();
    show.changed = true;
    t.mock.timers.tick(5000);
    assert.equal(taken.length, 3, 'stopped');
  });
});
