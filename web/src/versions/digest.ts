// A version's digest: lower-case hex SHA-256 of the JSON text of [background, canvas JSON].
export async function versionDigest(background: string, canvas: unknown): Promise<string> {
  const bytes = new TextEncoder().encode(JSON.stringify([background, canvas]));
  const hash = await crypto.subtle.digest('SHA-256', bytes);
  return Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join('');
}
