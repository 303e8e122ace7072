// A version's digest: lower-case hex SHA-256 of the JSON text of [background, canvas JSON].
export function versionDigest(background: string, canvas: unknown): Promise<string> {
  return canvasTextDigest(background, JSON.stringify(canvas));
}

/** The same digest from the canvas JSON's text, which a save already holds: nothing is parsed or serialised again. */
export async function canvasTextDigest(background: string, canvasText: string): Promise<string> {
  return hex(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(`[${JSON.stringify(background)},${canvasText}]`)));
}

/** The same digest from the canvas JSON's UTF-8 bytes, which a save encoded between frames: nothing is encoded at once. */
export async function canvasBytesDigest(background: string, canvasBytes: Blob): Promise<string> {
  const bytes = await new Blob([`[${JSON.stringify(background)},`, canvasBytes, ']']).arrayBuffer();
  return hex(await crypto.subtle.digest('SHA-256', bytes));
}

const hex = (hash: ArrayBuffer): string => Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join('');
