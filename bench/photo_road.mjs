// Photos through the real road: the file manager hands PHOTOS photos of 12 to 24 megapixels
// (every other one stored turned and tagged with orientation 6 or 8, a few of them HEIC) to the
// running program, whose tool window converts them to WebP by Convert Image's automatic start.
// Beside it, in the same run, the same ImageMagick and cwebp commands over the same files by
// hand with xargs -P<cores>. While the road runs: the tool window's longest gap between two
// frames, another window's plugin:fs|exists latencies and the web process's memory; after it,
// what is left in the program's temporary folder. Then a batch of twice as many photos for the
// web process's memory during and after a long run. Goals are printed, never asserted.
// Usage: node bench/photo_road.mjs PROGRAM [PHOTOS]   (PHOTOS also from BENCH_PHOTOS, 100 by
// default; BENCH_ROAD_MINUTES caps each batch, 10 by default; needs an X server and a bus)

import { execFileSync } from 'node:child_process';
import { existsSync, linkSync, mkdirSync, readdirSync, rmSync, statSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { handOverFolder, menuLink, writeList } from '../tests/e2e/lib/hand_over.mjs';
import { launchAgain, startWithArguments } from '../tests/e2e/lib/launch.mjs';
import { tagOrientation } from '../tests/e2e/lib/media_fixtures.mjs';
import { startBus } from '../tests/e2e/lib/private_session.mjs';
import { treeMemory } from '../tests/e2e/lib/processes.mjs';
import { Profile } from '../tests/e2e/lib/program.mjs';
import { sleep, waitFor } from '../tests/e2e/lib/wait.mjs';
import { startCallProbe, stopCallProbe } from './call_probe.mjs';
import { fixed, percentile, profileProcesses, stopLeftovers } from './launch.mjs';

const [program, photosText = process.env.BENCH_PHOTOS ?? '100'] = process.argv.slice(2);
const photos = Number(photosText);
const batchLimitMs = Number(process.env.BENCH_ROAD_MINUTES ?? '10') * 60_000;
const cores = availableParallelism();
process.env.VANTOREL_PROGRAM = program;

const CONVERT = '/usr/bin/convert-im6.q16';
const CWEBP = '/usr/bin/cwebp';
const HEIF_ENC = '/usr/bin/heif-enc';
// Camera sizes from 12 to 24 megapixels, upright.
const SIZES = [
  [4000, 3000],
  [4896, 3264],
  [5472, 3648],
  [6000, 4000],
];
const shell = (script, cwd) => execFileSync('bash', ['-c', script], { cwd, stdio: 'ignore' });
const quote = (text) => `'${text.replaceAll("'", "'\\''")}'`;
const seconds = (run) => {
  const started = performance.now();
  run();
  return (performance.now() - started) / 1000;
};
const mib = (kib) => kib / 1024;

/**
 * The photos: a plasma picture for each size under noise of each photo's own, so they compress
 * like photos do. Every other one is stored turned as a camera held upright stores it and
 * tagged 6 or 8; the first few are HEIC (all tagged) where heif-enc is at hand.
 */
function makePhotos(folder, count) {
  mkdirSync(folder, { recursive: true });
  const heic = existsSync(HEIF_ENC) ? Math.max(1, Math.round(count / 25)) : 0;
  const list = Array.from({ length: count }, (_, i) => {
    const [width, height] = SIZES[i % SIZES.length];
    const orientation = i < heic || i % 2 === 0 ? (i % 4 < 2 ? 6 : 8) : 1;
    const stem = `photo ${String(i + 1).padStart(3, '0')}`;
    return { i, width, height, orientation, stem, heic: i < heic };
  });
  const base = ([width, height]) => join(folder, `.plasma-${width}x${height}.ppm`);
  const parallel = (commands) =>
    execFileSync('xargs', ['-d', '\n', '-P', String(cores), '-I{}', 'bash', '-c', '{}'], {
      input: commands.join('\n'),
      stdio: ['pipe', 'ignore', 'inherit'],
    });
  parallel(
    SIZES.map(
      ([width, height], i) =>
        `${CONVERT} -seed ${i + 1} -size ${width / 4}x${height / 4} plasma:fractal ` +
        `-resize ${width}x${height}! ${quote(base([width, height]))}`,
    ),
  );
  const turn = { 1: '', 6: '-rotate -90', 8: '-rotate 90' };
  parallel(
    list.map(
      (p) =>
        `${CONVERT} ${quote(base([p.width, p.height]))} -seed ${p.i + 1} -attenuate 0.25 ` +
        `+noise Gaussian ${turn[p.orientation]} -quality 92 ${quote(join(folder, `${p.stem}.jpg`))}`,
    ),
  );
  for (const size of SIZES) rmSync(base(size));
  for (const p of list) {
    const jpeg = join(folder, `${p.stem}.jpg`);
    if (p.orientation !== 1) tagOrientation(jpeg, p.orientation);
    p.path = jpeg;
  }
  // heif-enc keeps the JPEG's EXIF, orientation included.
  const heics = list.filter((p) => p.heic);
  parallel(
    heics.map(
      (p) => `${HEIF_ENC} -q 80 ${quote(p.path)} -o ${quote(p.path.replace(/jpg$/, 'heic'))}`,
    ),
  );
  for (const p of heics) {
    rmSync(p.path);
    p.path = p.path.replace(/jpg$/, 'heic');
  }
  return list;
}

/** The commands a user would run by hand for each photo, turned upright as shown. */
function byHand(photo, out) {
  const input = quote(photo.path);
  const output = quote(join(out, `${photo.stem}.webp`));
  if (photo.heic) return `${CONVERT} ${input} -auto-orient -colorspace sRGB ${output}`;
  if (photo.orientation === 1) return `${CWEBP} -quiet ${input} -o ${output}`;
  return `${CONVERT} ${input} -auto-orient ppm:- | ${CWEBP} -quiet -o ${output} -- -`;
}

/** Files and their bytes below `folder`, however deep. */
function contents(folder) {
  let files = 0;
  let bytes = 0;
  const walk = (dir) => {
    // A folder removed while it is read counts as empty.
    const entries = existsSync(dir) ? readdirSync(dir, { withFileTypes: true }) : [];
    for (const entry of entries) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else {
        files += 1;
        bytes += statSync(path, { throwIfNoEntry: false })?.size ?? 0;
      }
    }
  };
  walk(folder);
  return { files, bytes };
}

/** PSS and RSS (KiB) of the profile's web process and of everything the profile runs. */
function memory(profile) {
  const all = profileProcesses(profile)
    .map((pid) => treeMemory(pid)[0])
    .filter(Boolean);
  const web = all.filter((p) => p.name.startsWith('WebKitWebProces'));
  const sum = (list, key) => list.reduce((total, p) => total + p[key], 0);
  return {
    webPss: sum(web, 'pssKiB'),
    webRss: sum(web, 'rssKiB'),
    allPss: sum(all, 'pssKiB'),
    allRss: sum(all, 'rssKiB'),
  };
}

/** Samples memory every half second until stopped; answers the peaks. */
function sampleMemory(profile) {
  const peak = { webPss: 0, webRss: 0, allPss: 0, allRss: 0 };
  let running = true;
  const done = (async () => {
    while (running) {
      const now = memory(profile);
      for (const key of Object.keys(peak)) peak[key] = Math.max(peak[key], now[key]);
      await sleep(500);
    }
  })();
  return async () => {
    running = false;
    await done;
    return peak;
  };
}

const profile = new Profile('bench-photo-road');
profile.writeData({ name: 'Tester', settings: { enableHotkey: false, enableAutoStart: true } });
const lists = handOverFolder(profile);
let bus;
let app;
try {
  const folder = join(profile.home, 'Photos');
  let made = [];
  const generation = seconds(() => {
    made = makePhotos(folder, photos);
  });
  const megapixels = made.reduce((sum, p) => sum + (p.width * p.height) / 1e6, 0);
  const heics = made.filter((p) => p.heic).length;
  const turned = made.filter((p) => p.orientation !== 1).length;
  console.log(
    `${made.length} photos (${fixed(megapixels / made.length)} MP on average, ${turned} tagged 6 or 8, ` +
      `${heics} HEIC) made in ${fixed(generation)} s`,
  );

  // By hand, with as many commands at once as the machine has cores.
  const handOut = join(profile.root, 'by-hand');
  mkdirSync(handOut);
  const script = made.map((p) => byHand(p, handOut)).join('\n');
  const parallel = seconds(() =>
    execFileSync('xargs', ['-d', '\n', '-P', String(cores), '-I{}', 'bash', '-c', '{}'], {
      input: script,
      stdio: ['pipe', 'ignore', 'inherit'],
    }),
  );
  console.log(`  by hand: ${fixed(parallel, 2)} s`);
  const handMade = readdirSync(handOut).length;
  if (handMade !== made.length) throw new Error(`by hand made ${handMade} of ${made.length}`);

  bus = await startBus();
  const env = { DBUS_SESSION_BUS_ADDRESS: bus.address, FW_SINGLE_INSTANCE: '1' };
  app = await startWithArguments(profile, [], { env });
  await waitFor(async () => [...(await app.windows()).values()].includes('app'), {
    what: 'the tool window',
  });
  await app.waitUntilReady('app');
  await sleep(3000);
  const idle = memory(profile);
  const tempBefore = contents(profile.tmp);

  /**
   * Answers `read` once the pages answer again: a page that is busy holds every call to the
   * shared web process, longer than one WebDriver request waits.
   */
  async function onceAnswering(read) {
    const asked = performance.now();
    for (;;) {
      try {
        return await read();
      } catch (failure) {
        const held = failure?.name === 'TimeoutError' || failure?.error === 'script timeout';
        if (!held || performance.now() - asked > batchLimitMs) {
          throw failure;
        }
      }
    }
  }

  /**
   * Hands `paths` to Convert Image as the file manager does and waits until every output is
   * written or the run ends; answers the seconds from the hand-over, outputs and probes.
   */
  async function road(paths, name) {
    const outputs = paths.map((path) => path.replace(/\.[^.]+$/, '-converted.webp'));
    // The tool window's frames, and another window's file-system calls one after another.
    await app.execute(
      'app',
      `window.__frames = { last: performance.now(), worst: 0, running: true };
       const tick = (now) => {
         const frames = window.__frames;
         frames.worst = Math.max(frames.worst, now - frames.last);
         frames.last = now;
         if (frames.running) requestAnimationFrame(tick);
       };
       requestAnimationFrame(tick);`,
    );
    await startCallProbe(app, 'tray', paths[0]);
    const stopSampling = sampleMemory(profile);
    const list = writeList(lists, name, paths);
    const started = performance.now();
    const launch = await launchAgain(profile, [menuLink('image-convert', list)], { env });
    if (launch.code !== 0) throw new Error(`the hand-over failed: ${launch.output}`);
    const written = () => outputs.filter((path) => statSync(path, { throwIfNoEntry: false })?.size);
    // Watched apart from the page, whose calls wait while it is frozen.
    let doneAt;
    const watcher = setInterval(() => {
      if (doneAt === undefined && written().length === outputs.length) doneAt = performance.now();
    }, 100);
    // A run whose failed rows leave outputs missing has ended once its reset button shows
    // again, after the hand-over took away the one of the run before.
    let running = false;
    let ended = false;
    while (performance.now() - started < batchLimitMs) {
      if (doneAt !== undefined) break;
      const reset = await app
        .execute('app', 'return !!document.querySelector("[data-reset]")')
        .catch(() => undefined);
      if (reset === false) running = true;
      if (reset === true && running) {
        ended = true;
        break;
      }
      await sleep(250);
    }
    clearInterval(watcher);
    const ms = (doneAt ?? performance.now()) - started;
    // Said at once: the pages' figures below wait for a page that may never answer again.
    console.log(
      `  ${name}: ${written().length} of ${outputs.length} outputs in ${fixed(ms / 1000, 2)} s`,
    );
    const peak = await stopSampling();
    const worstFrameMs = await onceAnswering(() =>
      app.execute('app', 'window.__frames.running = false; return window.__frames.worst;'),
    );
    const latencies = await onceAnswering(() => stopCallProbe(app, 'tray'));
    return {
      seconds: ms / 1000,
      outputs: written().length,
      complete: written().length === outputs.length,
      ended: ended || written().length === outputs.length,
      worstFrameMs,
      p99: percentile(latencies, 99),
      calls: latencies.length,
      peak,
    };
  }

  const first = await road(
    made.map((p) => p.path),
    'photos-1',
  );
  await sleep(5000);
  const tempAfter = contents(profile.tmp);

  // Twice as many: the photos again under other names, for the memory of a long batch.
  const again = join(profile.home, 'Photos again');
  mkdirSync(again);
  const doubled = [];
  for (const p of made) {
    for (const copy of ['a', 'b']) {
      const path = join(again, `${p.stem} ${copy}${p.heic ? '.heic' : '.jpg'}`);
      linkSync(p.path, path);
      doubled.push(path);
    }
  }
  const second = await road(doubled, 'photos-2');
  // What the web process gives back once the batch is over.
  await sleep(10_000);
  const after = memory(profile);

  const ratio = first.seconds / parallel;
  const leftFiles = tempAfter.files - tempBefore.files;
  const leftMiB = (tempAfter.bytes - tempBefore.bytes) / 1048576;
  const state = (run) =>
    run.complete
      ? `${run.outputs} outputs`
      : `${run.outputs} outputs (${run.ended ? 'the run ended without the rest' : `stopped after ${batchLimitMs / 60_000} min`})`;
  console.log(`${made.length} photos to WebP on ${cores} cores:`);
  console.log(`  by hand, xargs -P${cores}:             ${fixed(parallel, 2)} s`);
  console.log(
    `  the road (hand-over to last output): ${fixed(first.seconds, 2)} s, ${state(first)}`,
  );
  console.log(`  ratio road / by hand:                ${fixed(ratio, 2)}   (goal <= 1.15)`);
  console.log(
    `  tool window's longest frame gap:     ${fixed(first.worstFrameMs)} ms   (goal <= 100 ms)`,
  );
  console.log(
    `  tray window's plugin:fs|exists:      p99 ${fixed(first.p99, 2)} ms of ${first.calls} calls   (goal <= 50 ms)`,
  );
  console.log(
    `  left in the temporary folder:        ${leftFiles} files, ${fixed(leftMiB)} MiB   (goal: none)`,
  );
  console.log(`web process memory (PSS/RSS MiB), and the whole program's:`);
  const line = (name, m) =>
    `  ${name.padEnd(34)} web ${fixed(mib(m.webPss))}/${fixed(mib(m.webRss))}, ` +
    `all ${fixed(mib(m.allPss))}/${fixed(mib(m.allRss))}`;
  console.log(line('idle, tool window open', idle));
  console.log(line(`peak during ${made.length} photos`, first.peak));
  console.log(
    line(
      `peak during ${doubled.length} photos (${fixed(second.seconds)} s, ${state(second)})`,
      second.peak,
    ),
  );
  console.log(line('10 s after that batch', after));
  console.log(
    `  web process peak ${fixed(mib(second.peak.webPss))} MiB PSS (goal < 1024), after / idle ` +
      `${fixed(after.webPss / idle.webPss, 2)} (goal <= 1.20)`,
  );
  console.log(
    `RESULT road_photos=${made.length} road_s=${fixed(first.seconds, 2)} by_hand_s=${fixed(parallel, 2)} ` +
      `ratio=${fixed(ratio, 2)} outputs=${first.outputs} worst_frame_gap_ms=${fixed(first.worstFrameMs)} ` +
      `other_window_p99_ms=${fixed(first.p99, 2)} temp_files_left=${leftFiles} ` +
      `web_idle_pss_mib=${fixed(mib(idle.webPss))} web_peak_pss_mib=${fixed(mib(second.peak.webPss))} ` +
      `web_after_pss_mib=${fixed(mib(after.webPss))} batch_photos=${doubled.length} ` +
      `batch_outputs=${second.outputs}`,
  );
} finally {
  await app?.stop();
  await stopLeftovers(profile);
  await bus?.stop();
  profile.remove();
}
