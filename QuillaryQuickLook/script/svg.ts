// Small helpers for writing SVG text.
export function num(value: number): string {
  if (!Number.isFinite(value)) return '0';
  return String(Math.round(value * 1000) / 1000);
}

export function escapeXml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`)
    // Characters XML 1.0 cannot carry at all.
    .replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/g, '');
}

export type Attrs = Record<string, string | number | undefined | null | false>;

export function attrs(values: Attrs): string {
  let out = '';
  for (const [key, value] of Object.entries(values)) {
    if (value === undefined || value === null || value === false || value === '') continue;
    out += ` ${key}="${typeof value === 'number' ? num(value) : escapeXml(value)}"`;
  }
  return out;
}

export const el = (name: string, values: Attrs, children?: string): string =>
  children === undefined ? `<${name}${attrs(values)}/>` : `<${name}${attrs(values)}>${children}</${name}>`;

// Colours go into attributes as they are, so only plain colour syntax is let through.
const colourPattern = /^(#[0-9a-f]{3,8}|(rgb|rgba|hsl|hsla)\([0-9.,%\s+-]*(deg)?[0-9.,%\s+-]*\)|[a-z]{3,30})$/i;
export function safeColour(value: unknown): string {
  if (typeof value !== 'string') return '';
  const colour = value.trim();
  if (!colour || /^(none|transparent)$/i.test(colour)) return '';
  return colourPattern.test(colour) ? colour : '';
}

// Unique ids for definitions (gradients, filters, masks, clips) within one picture.
export class Defs {
  private items: string[] = [];
  private count = 0;
  add(make: (id: string) => string): string {
    const id = `d${++this.count}`;
    this.items.push(make(id));
    return id;
  }
  toString(): string {
    return this.items.join('');
  }
}
