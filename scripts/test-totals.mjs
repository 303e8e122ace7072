// A node test reporter that writes only the runner's own closing summary as one JSON object
// ({"tests": N, "pass": N, "fail": N, "cancelled": N, "skipped": N, "todo": N, ...}).
// The summary's diagnostics are the ones at nesting 0 that belong to no test file, so nothing a
// test prints or reports can be taken for it.
const keys = new Set(['tests', 'suites', 'pass', 'fail', 'cancelled', 'skipped', 'todo']);

export default async function* totals(source) {
  const summary = {};
  for await (const event of source) {
    if (event.type !== 'test:diagnostic' || event.data.nesting !== 0 || event.data.file) continue;
    const [key, value] = String(event.data.message).split(' ');
    if (keys.has(key) && /^\d+$/.test(value ?? '')) summary[key] = Number(value);
  }
  yield `${JSON.stringify(summary)}\n`;
}
