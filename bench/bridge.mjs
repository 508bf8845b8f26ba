// Bridge round trip: sequential get_system_architecture calls from one page, timed on the
// program's own clock, beside the minimal WebKitGTK program's script message handler with
// reply answering the same message with the same answer. Both append the arrival time of
// every page call to FW_CALL_TIMES_FILE (the program in test builds only); with calls made one
// after another, the time between two arrivals is one full round trip.
// Usage: node bench/bridge.mjs PROGRAM MINIMAL [CALLS]   (needs an X server and a session bus)

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Profile, Running } from '../tests/e2e/lib/program.mjs';
import { fixed, launch, median, percentile, stop, stopLeftovers } from './launch.mjs';

const [program, minimal, callsText = '1000'] = process.argv.slice(2);
const calls = Number(callsText);
const WARMUP = 50;
process.env.VANTOREL_PROGRAM = program;

const arrivals = (file) => {
  try {
    return readFileSync(file, 'utf8').trim().split('\n').filter(Boolean).map(Number);
  } catch {
    return [];
  }
};
/** Milliseconds between consecutive arrivals: one round trip each. */
const roundTrips = (times) => times.slice(1).map((at, i) => (at - times[i]) / 1000);

const profile = new Profile('bench-bridge');
const timesFile = join(profile.root, 'call-times.txt');

const sequentialCalls = `const [count, done] = arguments;
  (async () => {
    const started = performance.now();
    for (let i = 0; i < count; i++) {
      const answer = await window.__FW__.invoke('get_system_architecture');
      if (answer !== 'x86_64') throw new Error('unexpected answer ' + answer);
    }
    return performance.now() - started;
  })().then((ms) => done({ ms }), (error) => done({ error: String(error) }));`;

const app = await Running.start(profile, { env: { FW_CALL_TIMES_FILE: timesFile } });
let pageMs;
let intervals;
try {
  // A short warm-up lets the page's code paths get compiled before the measured run.
  await app.executeAsync('tray', sequentialCalls, [WARMUP]);
  const before = arrivals(timesFile).length;
  const result = await app.executeAsync('tray', sequentialCalls, [calls]);
  if (result.error) throw new Error(result.error);
  pageMs = result.ms;
  const measured = arrivals(timesFile).slice(before);
  if (measured.length !== calls) {
    throw new Error(`expected ${calls} arrivals, the program recorded ${measured.length}`);
  }
  intervals = roundTrips(measured);
} finally {
  await app.stop();
  await stopLeftovers(profile);
  profile.remove();
}

// The same warm-up and calls against the minimal program's handler, run by its own page.
const DONE = 'minimal: echo done ';
const bare = new Profile('bench-bridge-minimal');
let bareIntervals;
let barePageMs;
try {
  const bareTimes = join(bare.root, 'call-times.txt');
  const { child, output } = await launch(minimal, ['--echo', String(WARMUP), String(calls)], {
    env: bare.env({ FW_CALL_TIMES_FILE: bareTimes }),
    marks: { done: new RegExp(`^${DONE}`) },
    timeout: 60_000 + calls * 100,
  });
  await stop(child);
  const done = JSON.parse(output.find((line) => line.startsWith(DONE)).slice(DONE.length));
  if (done.error) throw new Error(`the minimal program's page failed: ${done.error}`);
  barePageMs = done.ms;
  const measured = arrivals(bareTimes).slice(WARMUP);
  if (measured.length !== calls) {
    throw new Error(`expected ${calls} arrivals, the minimal program recorded ${measured.length}`);
  }
  bareIntervals = roundTrips(measured);
} finally {
  bare.remove();
}

const figures = (values, ms) => {
  const med = median(values);
  const [p90, p99] = [90, 99].map((p) => percentile(values, p));
  console.log(
    `  median ${fixed(med, 3)} ms, p90 ${fixed(p90, 3)} ms, p99 ${fixed(p99, 3)} ms, ` +
      `max ${fixed(Math.max(...values), 3)} ms; page clock ${fixed(ms)} ms in total, ` +
      `${fixed((calls * 1000) / ms, 0)} calls/s`,
  );
  return { med, p99 };
};
console.log(`${calls} sequential calls from one page, round trip on the native clock:`);
console.log('Vantorel (tray page, get_system_architecture through the bridge):');
const ours = figures(intervals, pageMs);
console.log('minimal (script message handler with reply, same message and answer):');
const theirs = figures(bareIntervals, barePageMs);
const ratioMedian = ours.med / theirs.med;
const ratioP99 = ours.p99 / theirs.p99;
console.log(`ratio Vantorel / minimal: median ${fixed(ratioMedian, 2)}, p99 ${fixed(ratioP99, 2)}`);
console.log(
  `RESULT bridge_calls=${calls} round_trip_median_ms=${fixed(ours.med, 3)} ` +
    `round_trip_p99_ms=${fixed(ours.p99, 3)} minimal_median_ms=${fixed(theirs.med, 3)} ` +
    `minimal_p99_ms=${fixed(theirs.p99, 3)} ratio_median=${fixed(ratioMedian, 2)} ` +
    `ratio_p99=${fixed(ratioP99, 2)}`,
);
