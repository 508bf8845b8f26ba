// Memory of the whole process tree (the program, its web process and its network process)
// 5 s after start: proportional set size (shared pages split between the processes that map
// them, so the sum is honest) and resident set size, beside the minimal WebKitGTK program.
// Usage: node bench/memory.mjs PROGRAM MINIMAL [RUNS]

import { setTimeout as sleep } from 'node:timers/promises';
import { performance } from 'node:perf_hooks';
import { treeMemory } from '../tests/e2e/lib/processes.mjs';
import { Profile } from '../tests/e2e/lib/program.mjs';
import { fixed, launch, median, stop } from './launch.mjs';

const [program, minimal, runsText = '3'] = process.argv.slice(2);
const runs = Number(runsText);
const SETTLE_MS = 5_000;

async function measure(command, marks) {
  const profile = new Profile('bench-memory');
  const startedAt = performance.now();
  const { child } = await launch(command, [], { env: profile.env(), marks });
  try {
    await sleep(Math.max(0, SETTLE_MS - (performance.now() - startedAt)));
    return treeMemory(child.pid);
  } finally {
    await stop(child);
    profile.remove();
  }
}

const mib = (kib) => kib / 1024;
const total = (tree, key) => tree.reduce((sum, process) => sum + process[key], 0);
const results = { ours: [], minimal: [] };

for (let run = 1; run <= runs; run++) {
  const ours = await measure(program, {
    loaded: /window `tray` finished loading/,
    setup: /Vantorel setup complete$/,
  });
  const theirs = await measure(minimal, { loaded: /^minimal: load finished / });
  results.ours.push(ours);
  results.minimal.push(theirs);
  for (const [name, tree] of [
    ['Vantorel', ours],
    ['minimal', theirs],
  ]) {
    const parts = tree.map((p) => `${p.name} ${fixed(mib(p.pssKiB))}/${fixed(mib(p.rssKiB))}`);
    console.log(
      `run ${run} ${name.padEnd(8)}: PSS ${fixed(mib(total(tree, 'pssKiB')))} MiB, ` +
        `RSS ${fixed(mib(total(tree, 'rssKiB')))} MiB  [PSS/RSS MiB: ${parts.join(', ')}]`,
    );
  }
}

const summary = (trees, key) => median(trees.map((tree) => mib(total(tree, key))));
const oursPss = summary(results.ours, 'pssKiB');
const oursRss = summary(results.ours, 'rssKiB');
const barePss = summary(results.minimal, 'pssKiB');
const bareRss = summary(results.minimal, 'rssKiB');
console.log(`median of ${runs} runs, ${SETTLE_MS / 1000} s after start, whole process tree:`);
console.log(`  Vantorel (tray + splash): PSS ${fixed(oursPss)} MiB, RSS ${fixed(oursRss)} MiB`);
console.log(`  minimal (one window):     PSS ${fixed(barePss)} MiB, RSS ${fixed(bareRss)} MiB`);
console.log(
  `RESULT memory_pss_mib=${fixed(oursPss)} memory_rss_mib=${fixed(oursRss)} ` +
    `minimal_pss_mib=${fixed(barePss)} minimal_rss_mib=${fixed(bareRss)}`,
);
