// Memory of the whole process tree (the program, its web process and its network process)
// 5 s after start, beside the minimal WebKitGTK program opening as many windows as the program
// has at that moment (as many of them shown, at the same sizes), measured the same way:
// proportional set size (shared pages split between the processes that map them, so the sum
// is honest) and resident set size. What the program started outside its tree (the
// file-manager host) is shown apart and left out of the comparison.
// Usage: node bench/memory.mjs PROGRAM MINIMAL [RUNS]   (needs an X server and a session bus)

import { setTimeout as sleep } from 'node:timers/promises';
import { performance } from 'node:perf_hooks';
import { treeMemory } from '../tests/e2e/lib/processes.mjs';
import { Profile } from '../tests/e2e/lib/program.mjs';
import { fixed, launch, median, profileProcesses, stop, stopLeftovers } from './launch.mjs';
import { freePort } from '../tests/e2e/lib/webdriver.mjs';
import { census, inspectorEnv } from './windows.mjs';

const [program, minimal, runsText = '3'] = process.argv.slice(2);
const runs = Number(runsText);
const SETTLE_MS = 5_000;

async function measure(command, args, marks) {
  const profile = new Profile('bench-memory');
  const port = await freePort();
  const startedAt = performance.now();
  const { child } = await launch(command, args, { env: profile.env(inspectorEnv(port)), marks });
  try {
    await sleep(Math.max(0, SETTLE_MS - (performance.now() - startedAt)));
    // A window opening or closing while the memory is read would compare unlike things; a view
    // still on about:blank is a window whose page has not started loading yet.
    for (let attempt = 1; ; attempt++) {
      const before = await census(child.pid, port);
      const tree = treeMemory(child.pid);
      const windows = await census(child.pid, port);
      const opening = windows.pages.includes('about:blank');
      if (!opening && JSON.stringify(before) === JSON.stringify(windows)) {
        const inTree = new Set(tree.map((p) => p.pid));
        const outside = profileProcesses(profile)
          .filter((pid) => !inTree.has(pid))
          .map((pid) => treeMemory(pid)[0])
          .filter(Boolean);
        return { tree, windows, outside };
      }
      if (attempt === 20) throw new Error(`${command}'s windows kept changing`);
      await sleep(500);
    }
  } finally {
    await stop(child);
    await stopLeftovers(profile);
    profile.remove();
  }
}

const mib = (kib) => kib / 1024;
const total = (tree, key) => tree.reduce((sum, process) => sum + process[key], 0);
const sizes = (shown) => shown.map(({ width, height }) => `${width}x${height}`);
const describe = ({ pages, shown }) =>
  `${pages.length} windows (${shown.length} shown${shown.length ? ` ${sizes(shown).join(' ')}` : ''})`;
const memory = (processes) =>
  processes.map((p) => `${p.name} ${fixed(mib(p.pssKiB))}/${fixed(mib(p.rssKiB))}`).join(', ');

const results = [];
for (let run = 1; run <= runs; run++) {
  const ours = await measure(program, [], {
    loaded: /window `tray` finished loading/,
    setup: /Vantorel setup complete$/,
  });
  const { pages, shown } = ours.windows;
  const hidden = pages.length - shown.length;
  const args = [...(hidden > 0 ? ['--hidden', String(hidden)] : [])];
  for (const size of sizes(shown)) args.push('--shown', size);
  const theirs = await measure(minimal, args, { loaded: /^minimal: \d+ windows loaded$/ });
  if (describe(theirs.windows) !== describe(ours.windows)) {
    throw new Error(
      `the minimal program has ${describe(theirs.windows)}, asked for ${describe(ours.windows)}`,
    );
  }
  results.push({ ours, theirs });
  console.log(`run ${run}: ${describe(ours.windows)}: ${pages.join(' ')}`);
  for (const [name, { tree, outside }] of [
    ['Vantorel', ours],
    ['minimal', theirs],
  ]) {
    const apart = outside.length ? `; outside its tree: ${memory(outside)}` : '';
    console.log(
      `  ${name.padEnd(8)}: PSS ${fixed(mib(total(tree, 'pssKiB')))} MiB, ` +
        `RSS ${fixed(mib(total(tree, 'rssKiB')))} MiB  [PSS/RSS MiB: ${memory(tree)}${apart}]`,
    );
  }
}

const summary = (side, key) => median(results.map((r) => mib(total(r[side].tree, key))));
const ratio = (key) =>
  median(results.map((r) => total(r.ours.tree, key) / total(r.theirs.tree, key)));
const oursPss = summary('ours', 'pssKiB');
const oursRss = summary('ours', 'rssKiB');
const barePss = summary('theirs', 'pssKiB');
const bareRss = summary('theirs', 'rssKiB');
const windows = median(results.map((r) => r.ours.windows.pages.length));
const shown = median(results.map((r) => r.ours.windows.shown.length));
console.log(`median of ${runs} runs, ${SETTLE_MS / 1000} s after start, whole process tree:`);
console.log(`  Vantorel: PSS ${fixed(oursPss)} MiB, RSS ${fixed(oursRss)} MiB`);
console.log(`  minimal:  PSS ${fixed(barePss)} MiB, RSS ${fixed(bareRss)} MiB (as many windows)`);
console.log(
  `  ratio Vantorel / minimal: PSS ${fixed(ratio('pssKiB'), 2)}, RSS ${fixed(ratio('rssKiB'), 2)}`,
);
console.log(
  `RESULT memory_pss_mib=${fixed(oursPss)} memory_rss_mib=${fixed(oursRss)} ` +
    `minimal_pss_mib=${fixed(barePss)} minimal_rss_mib=${fixed(bareRss)} ` +
    `windows=${windows} shown=${shown} ` +
    `pss_ratio=${fixed(ratio('pssKiB'), 2)} rss_ratio=${fixed(ratio('rssKiB'), 2)}`,
);
