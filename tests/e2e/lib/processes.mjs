// Process trees read from /proc: the program starts its web and network processes itself, so
// cleaning up or measuring "the program" means the whole tree below the process we started.

import { readdirSync, readFileSync } from 'node:fs';
import { sleep } from './wait.mjs';

function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name (field 2) may hold spaces and parentheses; fields resume after the last ")".
    const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return Number(rest[1]);
  } catch {
    return undefined;
  }
}

/** `root` and every live descendant of it, parents before children. */
export function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const pid = Number(entry);
    const parent = parentOf(pid);
    if (parent === undefined) continue;
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(pid);
  }
  const tree = [];
  const queue = [root];
  while (queue.length > 0) {
    const pid = queue.shift();
    if (parentOf(pid) === undefined) continue;
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

/**
 * The processes of the tree below `root` whose `/proc/<pid>/<entry>` text (`comm`, `cmdline`)
 * passes `matches`; one that ends while it is read drops out.
 */
export function treeWhere(root, entry, matches) {
  return processTree(root).filter((pid) => {
    try {
      return matches(readFileSync(`/proc/${pid}/${entry}`, 'utf8'));
    } catch {
      return false;
    }
  });
}

export function isAlive(pid) {
  try {
    process.kill(pid, 0);
    const state = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return !/\) Z /.test(state);
  } catch {
    return false;
  }
}

function signal(pid, name) {
  try {
    process.kill(pid, name);
  } catch {
    // already gone
  }
}

/** The processes of the tree below `root` that run `program` (a file name), on `path` when given. */
export const runsOf = (root, program, path) =>
  treeWhere(root, 'cmdline', (line) => {
    const args = line.split('\0');
    return args[0].split('/').pop() === program && (path === undefined || args.includes(path));
  });

/**
 * Holds each process of `pids` where it is (SIGSTOP): a job held so cannot end on its own before
 * the test stops it, however fast the machine is; a kill still ends it.
 */
export function hold(pids) {
  if (pids.length === 0) throw new Error('no process to hold');
  for (const pid of pids) signal(pid, 'SIGSTOP');
}

/**
 * Holds every process `find` answers, now and as more start, until the answered release is
 * called: no job of a run, whichever order they start in, ends on its own meanwhile.
 */
export function holding(find) {
  hold(find());
  const timer = setInterval(() => {
    for (const pid of find()) signal(pid, 'SIGSTOP');
  }, 20);
  return () => clearInterval(timer);
}

/** Asks every process of `pids` (by id) to stop, then forces the ones still running after a while. */
export async function killTree(pids, { grace = 5_000 } = {}) {
  for (const pid of [...pids].reverse()) signal(pid, 'SIGTERM');
  const deadline = Date.now() + grace;
  while (pids.some(isAlive) && Date.now() < deadline) await sleep(50);
  for (const pid of pids) if (isAlive(pid)) signal(pid, 'SIGKILL');
}

function field(text, name) {
  const match = text.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm'));
  return match ? Number(match[1]) : 0;
}

/** Proportional and resident set size of each process of the tree below `root`, in KiB. */
export function treeMemory(root) {
  return processTree(root).map((pid) => {
    let name = '?';
    let pss = 0;
    let rss = 0;
    try {
      name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      pss = field(rollup, 'Pss');
      rss = field(rollup, 'Rss');
    } catch {
      // the process ended while we read it
    }
    return { pid, name, pssKiB: pss, rssKiB: rss };
  });
}

/**
 * Samples the proportional set size of the whole tree below `root` (the program, its web and
 * network processes and every tool process it started) every `interval` ms until `stop()`,
 * which gives the largest sum seen, in KiB, the process names of that moment and the count
 * of samples.
 */
export function sampleTreeMemory(root, { interval = 200 } = {}) {
  let peakKiB = 0;
  let peakNames = [];
  let samples = 0;
  const sample = () => {
    const tree = treeMemory(root);
    const total = tree.reduce((sum, entry) => sum + entry.pssKiB, 0);
    samples += 1;
    if (total > peakKiB) {
      peakKiB = total;
      peakNames = tree.map((entry) => `${entry.name} ${Math.round(entry.pssKiB / 1024)} MiB`);
    }
  };
  sample();
  const timer = setInterval(sample, interval);
  return {
    stop() {
      clearInterval(timer);
      sample();
      return { peakKiB, peakNames, samples };
    },
  };
}
