// A version's digest: lower-case hex SHA-256 of the JSON text of [background, canvas JSON].
export function versionDigest(background: string, canvas: unknown): Promise<string> {
  return canvasTextDigest(background, JSON.stringify(canvas));
}

/** The same digest from the canvas JSON's text, which a save already holds: nothing is parsed or serialised again. */
export async function canvasTextDigest(background: string, canvasText: string): Promise<string> {
  const bytes = new TextEncoder().encode(`[${JSON.stringify(background)},${canvasText}]`);
  const hash = await crypto.subtle.digest('SHA-256', bytes);
  return Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join('');
}
