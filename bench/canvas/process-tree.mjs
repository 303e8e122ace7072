// Memory of a process tree, read from /proc: proportional set sizes, so that pages the processes
// share (libraries, shared memory between a browser's processes) count once rather than per process.
import { readFileSync, readdirSync } from 'node:fs';

/** The proportional set size in bytes, or null where the kernel does not report it. */
function proportional(pid) {
  try {
    const kb = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m)?.[1];
    return kb === undefined ? null : Number(kb) * 1024;
  } catch {
    return null;
  }
}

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
      all.push({ pid: Number(name), ppid: Number(fields[1]), command, memory: proportional(name) ?? Number(fields[21]) * 4096 });
    } catch {
      // the process ended meanwhile
    }
  }
  return all;
}

/** The summed memory of the descendants of `root` whose command matches. */
export function processTreeMemory(root, matches = () => true) {
  const all = processes();
  const children = new Map();
  for (const p of all) children.set(p.ppid, [...(children.get(p.ppid) ?? []), p]);
  let total = 0;
  const visit = (pid) => {
    for (const child of children.get(pid) ?? []) {
      if (matches(child.command)) total += child.memory;
      visit(child.pid);
    }
  };
  visit(root);
  return total;
}
