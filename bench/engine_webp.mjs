// 100 generated photos JPEG to WebP through the engine in the tool window's page, beside cwebp
// over the same files in a sequential shell loop and with xargs -P<cores>. While the engine
// batch runs, the page's 16 ms timer and a worker-pool command from the tray window are timed.
// Usage: node bench/engine_webp.mjs PROGRAM [PHOTOS]   (needs an X server and a session bus)

import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { availableParallelism } from 'node:os';
import { startEngine } from '../tests/e2e/lib/engine_page.mjs';
import { waitFor } from '../tests/e2e/lib/wait.mjs';
import { startCallProbe, stopCallProbe } from './call_probe.mjs';
import { fixed, percentile, stopLeftovers } from './launch.mjs';

const [program, photosText = '100'] = process.argv.slice(2);
const cores = availableParallelism();
const photos = Number(photosText);
process.env.VANTOREL_PROGRAM = program;

const seconds = (run) => {
  const started = process.hrtime.bigint();
  run();
  return Number(process.hrtime.bigint() - started) / 1e9;
};
const shell = (script, cwd) => execFileSync('bash', ['-c', script], { cwd, stdio: 'ignore' });

const { profile, app } = await startEngine('bench-webp');
try {
  const inputs = join(profile.home, 'Photos');
  mkdirSync(inputs, { recursive: true });
  // Distinct 12-megapixel frames of a moving test picture, as camera JPEGs.
  execFileSync('/usr/bin/ffmpeg', [
    '-v',
    'error',
    '-f',
    'lavfi',
    '-i',
    `testsrc2=size=4000x3000:rate=1:duration=${photos}`,
    '-q:v',
    '3',
    join(inputs, 'photo%03d.jpg'),
  ]);
  const files = readdirSync(inputs)
    .filter((name) => name.endsWith('.jpg'))
    .sort();

  const sequentialOut = join(profile.root, 'seq');
  const parallelOut = join(profile.root, 'par');
  mkdirSync(sequentialOut);
  mkdirSync(parallelOut);
  const sequential = seconds(() =>
    shell(
      `for f in *.jpg; do /usr/bin/cwebp "$f" -short -o "${sequentialOut}/$f.webp" >/dev/null; done`,
      inputs,
    ),
  );
  const parallel = seconds(() =>
    shell(
      `printf '%s\\0' *.jpg | xargs -0 -P${cores} -I{} /usr/bin/cwebp {} -short -o "${parallelOut}/{}.webp"`,
      inputs,
    ),
  );

  // A worker-pool command from the tray window, one after another, for as long as the batch runs.
  await startCallProbe(app, 'tray', inputs);
  const out = join(profile.home, 'WebP');
  mkdirSync(out);
  // The batch outlasts one WebDriver script (30 s), so it is started here and polled for.
  await app.execute(
    'app',
    `const [inputs, files, out] = arguments;
     const engine = window.__vantorelEngine;
     const timer = engine.timerProbe();
     const started = performance.now();
     window.__batch = undefined;
     Promise.all(files.map((name) => engine.image.convertToWebP(inputs + '/' + name, {
       suffix: { enabled: false, value: '' }, outputFolder: out, removeOriginal: false,
       resize: false, resizeMethod: 'max-width', resizeMax: 0 })))
       .then((all) => ({ ms: performance.now() - started, worstTimerMs: timer.stop(), count: all.length }),
             (err) => ({ error: String(err) }))
       .then((result) => { window.__batch = result; });
     return true;`,
    [inputs, files, out],
  );
  const engine = await waitFor(() => app.execute('app', 'return window.__batch ?? null'), {
    timeout: 1_500_000,
    interval: 250,
    what: 'the engine batch to end',
  });
  if (engine.error) throw new Error(engine.error);
  const latencies = await stopCallProbe(app, 'tray');
  const engineSeconds = engine.ms / 1000;
  const p99 = percentile(latencies, 99);
  console.log(`${files.length} JPEG photos (4000x3000) to WebP on ${cores} cores:`);
  console.log(`  cwebp, sequential shell loop:   ${fixed(sequential, 2)} s`);
  console.log(`  ${`cwebp, xargs -P${cores}:`.padEnd(31)} ${fixed(parallel, 2)} s`);
  console.log(
    `  engine, all files at once:      ${fixed(engineSeconds, 2)} s (${engine.count} outputs)`,
  );
  console.log(
    `  engine / sequential ${fixed(engineSeconds / sequential, 2)}, engine / xargs ${fixed(engineSeconds / parallel, 2)}`,
  );
  console.log(
    `  page: worst 16 ms timer delay ${fixed(engine.worstTimerMs)} ms; tray window: ${latencies.length} fs calls, p99 ${fixed(p99, 2)} ms`,
  );
  console.log(
    `RESULT webp_photos=${files.length} engine_s=${fixed(engineSeconds, 2)} sequential_s=${fixed(sequential, 2)} xargs_s=${fixed(parallel, 2)} ratio_sequential=${fixed(engineSeconds / sequential, 2)} ratio_xargs=${fixed(engineSeconds / parallel, 2)} worst_timer_delay_ms=${fixed(engine.worstTimerMs)} other_window_p99_ms=${fixed(p99, 2)}`,
  );
} finally {
  await app.stop();
  await stopLeftovers(profile);
  profile.remove();
}
