// One 60-second 1080p clip converted to H.264 through the engine (spawn, progress, move into
// place) beside ffmpeg alone with the same arguments.
// Usage: node bench/engine_video.mjs PROGRAM   (needs an X server and a session bus)

import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { call, closedJob, startEngine } from '../tests/e2e/lib/engine_page.mjs';
import { fixed, stopLeftovers } from './launch.mjs';

const [program] = process.argv.slice(2);
process.env.VANTOREL_PROGRAM = program;

const { profile, app } = await startEngine('bench-video');
try {
  const folder = join(profile.home, 'Videos');
  mkdirSync(folder, { recursive: true });
  const input = join(folder, 'clip.mkv');
  execFileSync('/usr/bin/ffmpeg', [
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
    input,
  ]);

  const started = process.hrtime.bigint();
  execFileSync(
    '/usr/bin/ffmpeg',
    ['-i', input, '-c:v', 'libx264', join(profile.root, 'alone.mp4')],
    { stdio: 'ignore' },
  );
  const alone = Number(process.hrtime.bigint() - started) / 1e9;

  const engineStarted = process.hrtime.bigint();
  await call(app, 'startMedia', 'bench', 'convertVideo', input, {
    suffix: { enabled: true, value: '-h264' },
    outputFolder: 'Same folder',
    removeOriginal: false,
    format: 'mp4',
    codec: 'h264',
    resolution: 'same',
  });
  const job = await closedJob(app, 'bench');
  const engine = Number(process.hrtime.bigint() - engineStarted) / 1e9;
  if (job.closes[0]?.[0] !== 0)
    throw new Error(`the engine job failed: ${JSON.stringify(job.closes)}`);

  console.log('60 s 1080p30 clip to H.264 (libx264, default preset):');
  console.log(
    `  ffmpeg alone: ${fixed(alone, 2)} s; engine: ${fixed(engine, 2)} s; ratio ${fixed(engine / alone, 3)}`,
  );
  console.log(
    `RESULT video_ffmpeg_s=${fixed(alone, 2)} video_engine_s=${fixed(engine, 2)} ratio=${fixed(engine / alone, 3)}`,
  );
} finally {
  await app.stop();
  await stopLeftovers(profile);
  profile.remove();
}
