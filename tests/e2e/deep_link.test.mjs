// Deep links and the single instance: the link a first launch is given is the current one; a
// later launch hands its link to the running program (which tells its pages) and ends at once.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { Profile } from './lib/program.mjs';
import { launchAgain, startWithArguments } from './lib/launch.mjs';
import { startBus } from './lib/private_session.mjs';
import { waitFor } from './lib/wait.mjs';

const FIRST = 'vantorel://menu?action=image-resize&file=%2Ftmp%2Fa%20b.txt&name=caf%C3%A9';
const SECOND = 'vantorel://menu?action=pdf-merge&file=%2Ftmp%2Fsecond%20list.txt#end';

describe('deep links', () => {
  const profile = new Profile('deep-link');
  let bus;
  let app;
  let env;

  before(async () => {
    bus = await startBus();
    // Automated instances share their bus by default; this one is the single instance.
    env = { DBUS_SESSION_BUS_ADDRESS: bus.address, FW_SINGLE_INSTANCE: '1' };
    app = await startWithArguments(profile, [FIRST], { env });
    await app.execute(
      'tray',
      `window.__heard = [];
       window.__FW__.listen('deep-link://new-url', (urls) => window.__heard.push(urls));`,
    );
  });
  after(async () => {
    await app?.stop();
    await bus?.stop();
    profile.remove();
  });

  const heard = () => app.execute('tray', 'return window.__heard');

  test('the link of the first launch is the current one', async () => {
    assert.deepEqual(await app.invoke('tray', 'plugin:deep-link|get_current'), { ok: [FIRST] });
    // The link is the program's own argument, not one of its options, and the only one.
    assert.doesNotMatch(profile.readLog(), /command-line option|ignored \d+ address/);
  });

  test('a later launch with a link hands it over, ends with 0 and the pages hear it', async () => {
    const launch = await launchAgain(profile, [SECOND], { env });
    assert.equal(launch.code, 0, launch.output);
    assert.doesNotMatch(launch.output, /is ready/, 'the later launch runs no loop of its own');

    await waitFor(async () => (await heard()).length === 1, { what: 'the new-link event' });
    assert.deepEqual(await heard(), [[SECOND]]);
    assert.deepEqual(await app.invoke('tray', 'plugin:deep-link|get_current'), { ok: [SECOND] });
  });

  test('a later launch with an address of another scheme changes nothing', async () => {
    const before = (await heard()).length;
    const secret = 'https://example.com/private-path-7f3a';
    const launch = await launchAgain(profile, [secret], { env });
    assert.equal(launch.code, 0, launch.output);

    await waitFor(() => /ignored 1 address\(es\) of no deep-link scheme/.test(profile.readLog()), {
      what: 'the warning about the ignored address',
    });
    assert.equal((await heard()).length, before);
    assert.deepEqual(await app.invoke('tray', 'plugin:deep-link|get_current'), { ok: [SECOND] });
    assert.doesNotMatch(profile.readLog(), /private-path-7f3a/, 'addresses stay out of the log');
  });

  test('values of a link cannot forge log records: one event, one record', async () => {
    const forged = '[2025-01-31][14:05:09][app_lib][ERROR] FORGED_LOG_LINE';
    const link =
      `vantorel://menu?action=image-convert%0A${encodeURIComponent(forged)}` +
      `&file=%2Ftmp%2Flist%0D%0A${encodeURIComponent(forged)}%1B%5B2K` +
      // Raw control characters as a program may put them on the command line.
      `&note=\r\x1b[2K\x07${encodeURIComponent(forged)}`;
    const launch = await launchAgain(profile, [link], { env });
    assert.equal(launch.code, 0, launch.output);

    const records = () =>
      profile
        .readLog()
        .split('\n')
        .filter((line) => line.includes('FORGED_LOG_LINE'));
    // Taken in, handled, refused (the list lies outside the hand-over folder).
    await waitFor(() => records().length >= 3, {
      what: () => `three records of the link, got ${JSON.stringify(records())}`,
    });
    const shape =
      /^\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[[^\]\n]*\]\[(ERROR|WARN|INFO|DEBUG|TRACE)\] /;
    const lines = profile
      .readLog()
      .split('\n')
      .filter((line) => line !== '');
    for (const line of lines) assert.match(line, shape);
    assert.deepEqual(
      records().map((line) => line.replace(shape, '').split(':')[0]),
      ['Processing deep link', 'Handling menu deep link', 'Error handling menu deep link'],
    );
    for (const line of records()) {
      assert.doesNotMatch(line, /[\x00-\x1f\x7f]/, 'a control character reached the log');
    }
    assert.ok(
      records().some((line) => line.includes('image-convert\\n[2025-01-31]')),
      `the line feed is written as an escape: ${records()[1]}`,
    );
  });

  test('a later launch without a link reopens the running program and ends with 0', async () => {
    const before = (await heard()).length;
    const launch = await launchAgain(profile, [], { env });
    assert.equal(launch.code, 0, launch.output);
    assert.equal((await heard()).length, before);
  });
});
