// Resident memory of a process tree, read from /proc.
import { readFileSync, readdirSync } from 'node:fs';

function processes() {
  const all = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      // The command sits in parentheses and may hold spaces; fields follow the last ')'.
      const close = stat.lastIndexOf(')');
      const fields = stat.slice(close + 2).split(' ');
      const command = readFileSync(`/proc/${name}/cmdline`, 'utf8').replace(/\0/g, ' ');
      const rssPages = Number(fields[21]);
      all.push({ pid: Number(name), ppid: Number(fields[1]), command, rss: rssPages * 4096 });
    } catch {
      // the process ended meanwhile
    }
  }
  return all;
}

/** The summed resident memory of the descendants of `root` whose command matches. */
export function processTreeRss(root, matches = () => true) {
  const all = processes();
  const children = new Map();
  for (const p of all) children.set(p.ppid, [...(children.get(p.ppid) ?? []), p]);
  let total = 0;
  const visit = (pid) => {
    for (const child of children.get(pid) ?? []) {
      if (matches(child.command)) total += child.rss;
      visit(child.pid);
    }
  };
  visit(root);
  return total;
}
