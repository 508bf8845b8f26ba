// Videos through the tool window: the file manager hands CLIPS one-minute 1080p clips to the
// running program, whose Convert Video converts them all to H.264 MP4 by its automatic start.
// Beside it, in the same run, the same ffmpeg commands over the same files by hand, as many at
// once as the program's queue lets ffmpeg run (each run takes a third of the cores). While the
// tool window works: its longest gap between two frames, apart for taking the hand-over in and
// for the run. Goals are printed, never asserted.
// Usage: node bench/video_convert.mjs PROGRAM [CLIPS]   (CLIPS also from BENCH_CLIPS, 8 by
// default; BENCH_VIDEO_MINUTES caps the tool window's run, 20 by default; needs an X server and
// a bus)

import { execFileSync } from 'node:child_process';
import { linkSync, mkdirSync, readdirSync, statSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { handOverFolder, menuLink, writeList } from '../tests/e2e/lib/hand_over.mjs';
import { launchAgain, startWithArguments } from '../tests/e2e/lib/launch.mjs';
import { startBus } from '../tests/e2e/lib/private_session.mjs';
import { Profile } from '../tests/e2e/lib/program.mjs';
import { sleep, waitFor } from '../tests/e2e/lib/wait.mjs';
import { fixed, stopLeftovers, withoutSoftwareCompositor } from './launch.mjs';

const [program, clipsText = process.env.BENCH_CLIPS ?? '8'] = process.argv.slice(2);
const clips = Number(clipsText);
const limitMs = Number(process.env.BENCH_VIDEO_MINUTES ?? '20') * 60_000;
const cores = availableParallelism();
// The program's queue: an ffmpeg run holds a third of the cores (rounded up).
const cap = Math.max(1, Math.floor(cores / Math.max(1, Math.ceil(cores / 3))));
process.env.VANTOREL_PROGRAM = program;
withoutSoftwareCompositor();

const FFMPEG = '/usr/bin/ffmpeg';
const quote = (text) => `'${text.replaceAll("'", "'\\''")}'`;
const seconds = (run) => {
  const started = performance.now();
  run();
  return (performance.now() - started) / 1000;
};

/** One minute of a moving 1080p test picture with a tone, linked under `count` names. */
function makeClips(folder, count) {
  mkdirSync(folder, { recursive: true });
  const first = join(folder, 'clip 1.mkv');
  execFileSync(FFMPEG, [
    '-v',
    'error',
    '-f',
    'lavfi',
    '-i',
    'testsrc2=size=1920x1080:rate=30:duration=60',
    '-f',
    'lavfi',
    '-i',
    'sine=frequency=440:duration=60',
    '-c:v',
    'libx264',
    '-preset',
    'ultrafast',
    '-c:a',
    'aac',
    '-shortest',
    first,
  ]);
  const paths = [first];
  for (let i = 2; i <= count; i += 1) {
    const path = join(folder, `clip ${i}.mkv`);
    linkSync(first, path);
    paths.push(path);
  }
  return paths;
}

const profile = new Profile('bench-video-convert');
profile.writeData({ name: 'Tester', settings: { enableHotkey: false, enableAutoStart: true } });
const lists = handOverFolder(profile);
let bus;
let app;
try {
  const folder = join(profile.home, 'Videos');
  let inputs = [];
  const generation = seconds(() => {
    inputs = makeClips(folder, clips);
  });
  console.log(`${inputs.length} one-minute 1080p clips made in ${fixed(generation)} s`);

  // By hand: the arguments Convert Video gives ffmpeg for MP4 with H.264 at the same size.
  const handOut = join(profile.root, 'by-hand');
  mkdirSync(handOut);
  const script = inputs
    .map(
      (input, i) =>
        `${FFMPEG} -v error -i ${quote(input)} -c:v libx264 ${quote(join(handOut, `clip ${i + 1}.mp4`))}`,
    )
    .join('\n');
  const byHand = seconds(() =>
    execFileSync('xargs', ['-d', '\n', '-P', String(cap), '-I{}', 'bash', '-c', '{}'], {
      input: script,
      stdio: ['pipe', 'ignore', 'inherit'],
    }),
  );
  console.log(`  by hand, ${cap} at once: ${fixed(byHand, 2)} s`);
  if (readdirSync(handOut).length !== inputs.length) throw new Error('by hand made too few');

  bus = await startBus();
  const env = { DBUS_SESSION_BUS_ADDRESS: bus.address, FW_SINGLE_INSTANCE: '1' };
  app = await startWithArguments(profile, [], { env });
  await waitFor(async () => [...(await app.windows()).values()].includes('app'), {
    what: 'the tool window',
  });
  await app.waitUntilReady('app');
  await sleep(3000);

  await app.execute(
    'app',
    `window.__frames = { last: performance.now(), before: 0, during: 0, running: true };
     // Until a row reports progress the window takes the hand-over in (the panel, the rows and
     // their thumbnails); from then on the jobs run.
     const going = () =>
       [...document.querySelectorAll('[data-row-progress]')].some((row) => row.textContent !== '0%');
     const tick = (now) => {
       const frames = window.__frames;
       frames.started ??= going() ? now : undefined;
       const gap = now - frames.last;
       if (frames.started === undefined) frames.before = Math.max(frames.before, gap);
       else frames.during = Math.max(frames.during, gap);
       frames.last = now;
       if (frames.running) requestAnimationFrame(tick);
     };
     requestAnimationFrame(tick);`,
  );
  // MKV is listed, so the first target left is MP4, whose first codec is H.264.
  const outputs = inputs.map((input) => input.replace(/\.mkv$/, '-converted.mp4'));
  const list = writeList(lists, 'clips', inputs);
  const started = performance.now();
  const launch = await launchAgain(profile, [menuLink('video-convert', list)], { env });
  if (launch.code !== 0) throw new Error(`the hand-over failed: ${launch.output}`);
  // Outputs are moved into place when their job ends: each one there is done.
  const written = () => outputs.filter((path) => statSync(path, { throwIfNoEntry: false })?.size);
  while (written().length < outputs.length && performance.now() - started < limitMs) {
    await sleep(100);
  }
  const tool = (performance.now() - started) / 1000;
  const made = written().length;
  console.log(`  the tool window: ${made} of ${outputs.length} outputs in ${fixed(tool, 2)} s`);
  const frames = await app.execute(
    'app',
    'window.__frames.running = false; return window.__frames;',
  );

  const ratio = tool / byHand;
  console.log(`${inputs.length} one-minute 1080p clips to H.264 on ${cores} cores:`);
  console.log(`  by hand, xargs -P${cap}:                 ${fixed(byHand, 2)} s`);
  console.log(`  the tool window (hand-over to last):  ${fixed(tool, 2)} s, ${made} outputs`);
  console.log(`  ratio tool window / by hand:          ${fixed(ratio, 2)}   (goal <= 1.05)`);
  console.log(
    `  tool window's longest frame gap, run: ${fixed(frames.during)} ms   (goal <= 100 ms)`,
  );
  console.log(`    before, taking the hand-over in:    ${fixed(frames.before)} ms`);
  console.log(
    `RESULT video_clips=${inputs.length} tool_s=${fixed(tool, 2)} by_hand_s=${fixed(byHand, 2)} ` +
      `ratio=${fixed(ratio, 2)} outputs=${made} run_frame_gap_ms=${fixed(frames.during)} ` +
      `hand_over_frame_gap_ms=${fixed(frames.before)} cap=${cap}`,
  );
} finally {
  await app?.stop();
  await stopLeftovers(profile);
  await bus?.stop();
  profile.remove();
}
