// The replay page: one self-contained HTML file that plays a show's pictures back with the comments
// flying over them. It opens from a local file with no network. The viewers' words travel only as
// script data (with every "<" escaped) and are written by the player as text; a content security
// policy admits nothing but the page's own style, its own script (by hash) and data-URL pictures.
import { mmss } from './clock-text';
import type { Recording } from './recorder';
import { type ReplayData, replayPlayer } from './replay-player';

export interface ReplayOptions {
  includeComments: boolean;
  /** The start time as the exporting page's locale writes it. */
  startedText: string;
}

const ENTITIES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
export const escapeHtml = (text: string) => text.replace(/[&<>"]/g, (c) => ENTITIES[c] as string);

/** JSON that cannot close the script element it sits in. */
export const scriptJson = (value: unknown) => JSON.stringify(value).replace(/</g, '\\u003c');

async function sha256(text: string): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)));
  let binary = '';
  for (const byte of digest) binary += String.fromCharCode(byte);
  return `'sha256-${btoa(binary)}'`;
}

const STYLE = `
*{box-sizing:border-box}
html,body{margin:0;height:100%}
body{display:grid;grid-template:44px minmax(0,1fr) 52px/minmax(0,1fr) auto;background:#121316;color:#f4f4f6;
font:13.5px/1.4 system-ui,-apple-system,"Segoe UI","Noto Sans CJK SC","PingFang SC",sans-serif}
header{grid-column:1/-1;display:flex;align-items:center;justify-content:space-between;gap:12px;padding:0 16px;background:#18191d;border-bottom:1px solid #26272d}
header b{overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
header time{color:#9a9ba3;white-space:nowrap}
main{position:relative;overflow:hidden;background:#0e0f12}
main img{position:absolute;inset:0;width:100%;height:100%;object-fit:contain}
#flying{position:absolute;top:24px;bottom:40px;left:0;right:0;overflow:hidden;pointer-events:none}
.pill{position:absolute;left:100%;white-space:nowrap;padding:4px 12px;border-radius:999px;background:rgba(20,21,24,.72);color:#fff;box-shadow:0 2px 8px rgba(0,0,0,.35)}
.pill.host{background:rgba(37,99,235,.88)}
aside{width:280px;display:flex;flex-direction:column;background:#18191d;border-left:1px solid #26272d;min-height:0}
aside h2{margin:0;padding:12px 14px;font-size:13.5px}
ol{list-style:none;margin:0;padding:0 6px 8px;overflow:auto}
ol button{display:block;width:100%;padding:8px;border:0;border-radius:8px;background:none;color:inherit;font:inherit;text-align:left;cursor:pointer}
ol button:hover{background:#222329}
ol li.current button{background:#263252}
ol small{display:block;color:#8b8c94;font-size:11.5px}
ol span{overflow-wrap:anywhere}
footer{grid-column:1/-1;display:flex;align-items:center;gap:12px;padding:0 16px;background:#18191d;border-top:1px solid #26272d}
footer button{min-width:56px;padding:6px 12px;border:1px solid #33343b;border-radius:8px;background:#222329;color:inherit;font:inherit;cursor:pointer}
footer button:hover{background:#2b2c33}
#seek{flex:1;accent-color:#3b82f6}
footer output{font-variant-numeric:tabular-nums;white-space:nowrap;color:#c9cad0}
@media (max-width:720px){body{grid-template:44px minmax(0,1fr) auto 52px/1fr}aside{grid-column:1;width:auto;max-height:30vh;border-left:0;border-top:1px solid #26272d}}
`;

export async function replayPage(recording: Recording, options: ReplayOptions): Promise<string> {
  const comments = options.includeComments ? recording.comments : [];
  const data: ReplayData = { title: recording.title, durationMs: recording.durationMs, frames: recording.frames, comments };
  const script = `"use strict";(${replayPlayer.toString()})(${scriptJson(data)});`;
  const csp = [
    "default-src 'none'",
    'img-src data:',
    `style-src ${await sha256(STYLE)}`,
    `script-src ${await sha256(script)}`,
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');
  const title = escapeHtml(`${recording.title} · 演示回放`);
  const panel = comments.length
    ? `<aside><h2>观众互动 (${comments.length})</h2><ol id="comments"></ol></aside>`
    : '';
  const toggle = comments.length ? '<button id="danmaku" type="button">弹幕: 开</button>' : '';
  return `<!doctype html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="${csp}">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="referrer" content="no-referrer">
<title>${title}</title>
<style>${STYLE}</style>
</head>
<body>
<header><b>${title}</b><time>${escapeHtml(options.startedText)}</time></header>
<main><img id="frame" alt="演示画面"><div id="flying"></div></main>
${panel}
<footer><button id="play" type="button">播放</button><input id="seek" type="range" min="0" max="${recording.durationMs}" step="1" value="0" aria-label="进度"><output><span id="clock">00:00</span> / ${mmss(recording.durationMs)}</output><button id="speed" type="button">1x</button>${toggle}</footer>
<script>${script}</script>
</body>
</html>
`;
}
