// The show minutes in Markdown: when and how long, what the canvas holds (its texts, nodes and the
// flowchart as Mermaid) and, if wanted, every comment with its time.
import { mmss } from './clock-text';
import type { CanvasOutline } from './outline';
import type { RecordedComment, Recording } from './recorder';

export interface MinutesOptions {
  includeComments: boolean;
  /** The start time as the exporting page's locale writes it. */
  startedText: string;
}

const oneLine = (value: string) => value.replace(/[\r\n]+/g, ' ');

function summary(outline: CanvasOutline): string[] {
  if (!outline.texts.length && !outline.nodes.length) return [];
  return [
    '## 画布内容摘要',
    '',
    ...outline.texts.map((text) => `- ${text}`),
    ...outline.nodes.map((node) => `- **[节点]** ${oneLine(node.title)}`),
    '',
  ];
}

function flowchart({ nodes, connections }: CanvasOutline): string[] {
  const keys = new Map<string, string>();
  for (const [i, node] of nodes.entries()) {
    if (keys.has(node.id)) continue;
    const label = node.title.replace(/["\r\n]/g, ' ').trim();
    keys.set(node.id, `N${i + 1}["${label}"]`);
  }
  const lines: string[] = [];
  for (const connection of connections) {
    const [from, to] = [keys.get(connection.from), keys.get(connection.to)];
    if (!from || !to) continue;
    const title = connection.title.replace(/[|\r\n]/g, ' ').trim();
    lines.push(`  ${from} -->${title ? `|${title}|` : ''} ${to}`);
  }
  if (!lines.length) return [];
  return ['## 流程图结构', '', '```mermaid', 'flowchart TD', ...lines, '```', ''];
}

/** Viewers' names and texts are shown as written: Markdown in them is escaped, line breaks flattened. */
const literal = (value: string) => oneLine(value).replace(/[\\`*_[\]<>~|]/g, '\\$&');

function commentLine(comment: RecordedComment): string {
  const mark = comment.fromHost ? ' · 主持人' : comment.danmaku ? ' · 弹幕' : '';
  return `- \`[${mmss(comment.t)}]\` **${literal(comment.author)}**${mark}：${literal(comment.text)}`;
}

export function minutesMarkdown(recording: Recording, outline: CanvasOutline, options: MinutesOptions): string {
  const comments = options.includeComments && recording.comments.length
    ? ['## 观众评论与弹幕记录', '', ...recording.comments.map(commentLine), '']
    : [];
  return [
    `# ${recording.title} — 演示纪要`,
    '',
    `- **开始时间**：${options.startedText}`,
    `- **演示时长**：${mmss(recording.durationMs)}`,
    `- **演示模式**：${recording.mode}`,
    '',
    ...summary(outline),
    ...flowchart(outline),
    ...comments,
  ].join('\n');
}
