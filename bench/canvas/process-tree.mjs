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
      // utime + stime, in clock ticks of 10 ms.
      const cpu = (Number(fields[11]) + Number(fields[12])) * 10;
      all.push({ pid: Number(name), ppid: Number(fields[1]), command, cpu, memory: proportional(name) ?? Number(fields[21]) * 4096 });
    } catch {
      // the process ended meanwhile
    }
  }
  return all;
}

/** The sum of one figure over the descendants of `root` whose command matches. */
function treeSum(root, figure, matches) {
  const all = processes();
  const children = new Map();
  for (const p of all) children.set(p.ppid, [...(children.get(p.ppid) ?? []), p]);
  let total = 0;
  const visit = (pid) => {
    for (const child of children.get(pid) ?? []) {
      if (matches(child.command)) total += child[figure];
      visit(child.pid);
    }
  };
  visit(root);
  return total;
}

/** The summed memory of the descendants of `root` whose command matches. */
export const processTreeMemory = (root, matches = () => true) => treeSum(root, 'memory', matches);

/**
 * The CPU time (ms, user and system) the descendants of `root` have used so far. Per frame it tells
 * what a frame costs whatever else the machine is running, where frame rates only tell what it got.
 */
export const processTreeCpu = (root, matches = () => true) => treeSum(root, 'cpu', matches);
