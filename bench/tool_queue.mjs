// A batch of tool runs beside another window's blocking command: 200 run_bin calls of a tool
// that sleeps half a second are sent at once from the tray page while the tool window times
// plugin:fs|exists one call after another, first with nothing else running (the idle figure),
// then during the batch. Tool runs wait in the process runner's queue, not on the worker pool,
// so the second figure should stay near the first.
// Usage: node bench/tool_queue.mjs PROGRAM [RUNS]   (needs an X server and a session bus)

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { IDENTIFIER, Profile, Running } from '../tests/e2e/lib/program.mjs';
import { fixed, median, percentile } from './launch.mjs';

const [program, runsText = '200'] = process.argv.slice(2);
const runs = Number(runsText);
process.env.VANTOREL_PROGRAM = program;

// Times sequential exists calls for `ms` milliseconds; answers every latency.
const timedExists = `const [path, ms, done] = arguments;
  (async () => {
    const latencies = [];
    const end = performance.now() + ms;
    while (performance.now() < end) {
      const started = performance.now();
      const found = await window.__FW__.invoke('plugin:fs|exists', { path });
      latencies.push(performance.now() - started);
      if (found !== true) throw new Error('unexpected answer ' + found);
    }
    return latencies;
  })().then((latencies) => done({ latencies }), (error) => done({ error: String(error) }));`;

const profile = new Profile('bench-tool-queue');
// A stored name makes the start open the tool window beside the tray.
profile.writeData({ name: 'Tester', settings: { enableHotkey: false } });
const tool = join(profile.data, IDENTIFIER, 'lib', 'sleeper', 'sleeper');
mkdirSync(join(tool, '..'), { recursive: true });
writeFileSync(tool, '#!/bin/sh\nsleep 0.5\necho slept\n', { mode: 0o755 });

const probe = join(profile.home, 'probe.txt');
writeFileSync(probe, '');

const app = await Running.start(profile);
await app.waitUntilReady('app');
let idle;
let busy;
let batch;
try {
  const measure = async (ms) => {
    const result = await app.executeAsync('app', timedExists, [probe, ms]);
    if (result.error) throw new Error(result.error);
    return result.latencies;
  };
  await measure(500); // warm-up
  idle = await measure(3000);

  await app.execute(
    'tray',
    `const [bin, count] = arguments;
     const started = performance.now();
     window.__toolBatch = Promise.all(
       Array.from({ length: count }, () => window.__FW__.invoke('run_bin', { bin, args: [] })),
     ).then(
       (answers) => ({ ms: performance.now() - started, answers: answers.length }),
       (error) => ({ error: String(error) }),
     );
     return true;`,
    [tool, runs],
  );
  // Most of the batch: with one slot per core it takes runs / cores half-seconds.
  busy = await measure(5000);
  batch = await app.executeAsync(
    'tray',
    'window.__toolBatch.then(arguments[arguments.length - 1])',
  );
  if (batch.error) throw new Error(batch.error);
} finally {
  await app.stop();
  profile.remove();
}

const line = (name, values) =>
  `  ${name}: ${values.length} calls, median ${fixed(median(values), 2)} ms, ` +
  `p99 ${fixed(percentile(values, 99), 2)} ms, max ${fixed(Math.max(...values), 2)} ms`;
console.log(`plugin:fs|exists from the tool window, one call after another:`);
console.log(line('idle', idle));
console.log(line(`during ${runs} run_bin calls of a 0.5 s tool from the tray`, busy));
console.log(`  the batch took ${fixed(batch.ms / 1000, 2)} s`);
console.log(
  `RESULT tool_batch_runs=${runs} tool_batch_s=${fixed(batch.ms / 1000, 2)} ` +
    `exists_idle_p99_ms=${fixed(percentile(idle, 99), 2)} ` +
    `exists_during_batch_p99_ms=${fixed(percentile(busy, 99), 2)}`,
);
