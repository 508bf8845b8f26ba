// Bridge round trip: sequential get_system_architecture calls from one page, timed on the
// program's own clock. The program appends the arrival time of every page call to
// FW_CALL_TIMES_FILE (test builds only); with calls made one after another, the time between
// two arrivals is one full round trip.
// Usage: node bench/bridge.mjs PROGRAM [CALLS]   (needs an X server and a session bus)

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Profile, Running } from '../tests/e2e/lib/program.mjs';
import { fixed, median, percentile } from './launch.mjs';

const [program, callsText = '1000'] = process.argv.slice(2);
const calls = Number(callsText);
process.env.VANTOREL_PROGRAM = program;

const profile = new Profile('bench-bridge');
const timesFile = join(profile.root, 'call-times.txt');
const arrivals = () => {
  try {
    return readFileSync(timesFile, 'utf8').trim().split('\n').filter(Boolean).map(Number);
  } catch {
    return [];
  }
};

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
  await app.executeAsync('tray', sequentialCalls, [50]);
  const before = arrivals().length;
  const result = await app.executeAsync('tray', sequentialCalls, [calls]);
  if (result.error) throw new Error(result.error);
  pageMs = result.ms;
  const measured = arrivals().slice(before);
  if (measured.length !== calls) {
    throw new Error(`expected ${calls} arrivals, the program recorded ${measured.length}`);
  }
  intervals = measured.slice(1).map((at, i) => (at - measured[i]) / 1000);
} finally {
  await app.stop();
  profile.remove();
}

const med = median(intervals);
const p90 = percentile(intervals, 90);
const p99 = percentile(intervals, 99);
const max = Math.max(...intervals);
console.log(`${calls} sequential calls from the tray page, round trip on the native clock:`);
console.log(
  `  median ${fixed(med, 3)} ms, p90 ${fixed(p90, 3)} ms, p99 ${fixed(p99, 3)} ms, max ${fixed(max, 3)} ms`,
);
console.log(
  `  page clock: ${fixed(pageMs)} ms in total, ${fixed((calls * 1000) / pageMs, 0)} calls/s`,
);
console.log(
  `RESULT bridge_calls=${calls} round_trip_median_ms=${fixed(med, 3)} round_trip_p99_ms=${fixed(p99, 3)}`,
);
