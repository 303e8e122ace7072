// The tools, their shortcuts and cursors.
export const TOOLS = [
  'select', 'pan', 'pen', 'eraser', 'rectangle', 'ellipse', 'arrow', 'text', 'line',
  'flow-rectangle', 'flow-diamond', 'flow-circle', 'flow-ellipse', 'mindmap', 'magnet',
] as const;
export type ToolName = (typeof TOOLS)[number];

export const isTool = (value: unknown): value is ToolName => typeof value === 'string' && (TOOLS as readonly string[]).includes(value);

const PLAIN: Record<string, ToolName> = { v: 'select', h: 'pan', p: 'pen', e: 'eraser', r: 'rectangle', o: 'ellipse', a: 'arrow', t: 'text', l: 'line' };
const SHIFTED: Record<string, ToolName> = { r: 'flow-rectangle', d: 'flow-diamond', o: 'flow-circle', e: 'flow-ellipse' };

/** The tool a key selects (no Ctrl/Alt/Meta held), or null. */
export function toolForKey(key: string, shift: boolean): ToolName | null {
  const k = key.toLowerCase();
  return (shift ? SHIFTED[k] : PLAIN[k]) ?? null;
}

export function cursorOf(tool: ToolName): string {
  switch (tool) {
    case 'select':
      return 'default';
    case 'pan':
      return 'grab';
    case 'text':
      return 'text';
    case 'magnet':
      return 'copy';
    default:
      return 'crosshair';
  }
}
