// The log file of a run: an oversized file from earlier runs is moved aside under a UTC time
// stamp at start and kept, and every start writes its first records in a fixed order.

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { lines, Profile, Running } from './lib/program.mjs';

const RECORD =
  /^\[(\d{4}-\d\d-\d\d)\]\[(\d\d:\d\d:\d\d)\]\[([^\]]+)\]\[(ERROR|WARN|INFO|DEBUG)\] (.*)$/;
const ROTATED = /^Vantorel_(\d{4})-(\d\d)-(\d\d)_(\d\d)-(\d\d)-(\d\d)\.log$/;
const START_MESSAGES = ['Starting Vantorel', 'Setting up Vantorel', 'Vantorel setup complete'];

const sha256 = (path) => createHash('sha256').update(readFileSync(path)).digest('hex');

function records(text) {
  return lines(text).map((line) => {
    const match = line.match(RECORD);
    assert.ok(match, `not a log record: ${JSON.stringify(line)}`);
    const [, date, time, target, level, message] = match;
    return { at: Date.parse(`${date}T${time}Z`), target, level, message };
  });
}

describe('log file', () => {
  const profile = new Profile('log-file');
  const oversized = 5_242_881;
  const earlierRotation = 'Vantorel_2001-02-03_04-05-06.log';
  let oldDigest;
  let startedAt;
  let readyAt;

  before(async () => {
    mkdirSync(profile.logDir, { recursive: true, mode: 0o700 });
    const old = Buffer.alloc(oversized, 'x');
    old.write('[2001-02-03][04:05:06][vantorel_lib][INFO] a record of an earlier run\n');
    writeFileSync(profile.logFile, old);
    writeFileSync(join(profile.logDir, earlierRotation), 'rotated long ago\n');
    oldDigest = sha256(profile.logFile);

    // The stamp has whole seconds: widen the window to the seconds around the start.
    startedAt = Math.floor(Date.now() / 1000) * 1000;
    const app = await Running.start(profile);
    readyAt = Math.ceil(Date.now() / 1000) * 1000;
    await app.stop();
  });
  after(() => profile.remove());

  test('an oversized file is moved to a UTC-stamped name and a new file begins', () => {
    const names = readdirSync(profile.logDir).sort();
    const rotated = names.filter((name) => ROTATED.test(name) && name !== earlierRotation);
    assert.equal(rotated.length, 1, `log folder holds ${JSON.stringify(names)}`);
    assert.ok(names.includes(earlierRotation), 'a file rotated earlier was removed');
    assert.ok(names.includes('Vantorel.log'));

    const [, year, month, day, hour, minute, second] = rotated[0].match(ROTATED);
    const stamp = Date.UTC(year, month - 1, day, hour, minute, second);
    assert.ok(
      stamp >= startedAt && stamp <= readyAt,
      `stamp ${rotated[0]} is not the UTC time of the start`,
    );
    const moved = join(profile.logDir, rotated[0]);
    assert.equal(statSync(moved).size, oversized);
    assert.equal(sha256(moved), oldDigest, 'the rotated file is not the old log');
    assert.ok(statSync(profile.logFile).size < oversized);
  });

  test('the first record of a start comes first, in the record format, in UTC', () => {
    const all = records(profile.readLog());
    assert.deepEqual(all[0].target, 'vantorel_lib');
    assert.deepEqual(all[0].level, 'INFO');
    assert.deepEqual(all[0].message, 'Starting Vantorel');
    assert.ok(all[0].at >= startedAt && all[0].at <= readyAt, 'time stamp is not UTC now');
    assert.deepEqual(
      all.filter((r) => START_MESSAGES.includes(r.message)).map((r) => [r.target, r.message]),
      START_MESSAGES.map((message) => ['vantorel_lib', message]),
    );
    // Debug records reach the file.
    assert.ok(
      all.some(
        (r) =>
          r.level === 'DEBUG' &&
          r.message === 'window `tray` finished loading vtl://localhost/tray.html',
      ),
    );
  });

  test('standard output carries the same records, then the ready line', () => {
    const output = lines(profile.readOutput());
    const index = (text) =>
      output.findIndex((line) => line.endsWith(`[vantorel_lib][INFO] ${text}`));
    const starting = index('Starting Vantorel');
    const complete = index('Vantorel setup complete');
    const ready = output.indexOf('Vantorel is ready');
    assert.ok(starting >= 0 && complete > starting, 'start records missing on standard output');
    assert.ok(ready > complete, '"Vantorel is ready" does not follow the setup');
  });

  test('a second start appends to the same file without rotating it', async () => {
    const app = await Running.start(profile);
    await app.stop();
    const names = readdirSync(profile.logDir).filter((name) => ROTATED.test(name));
    assert.equal(names.length, 2, `log folder holds ${JSON.stringify(names)}`);
    const messages = records(profile.readLog())
      .filter((r) => START_MESSAGES.includes(r.message))
      .map((r) => r.message);
    assert.deepEqual(messages, [...START_MESSAGES, ...START_MESSAGES]);
  });
});
