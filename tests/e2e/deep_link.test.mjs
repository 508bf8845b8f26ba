// Deep links and the single instance: the link a first launch is given is the current one; a
// later launch hands its link to the running program (which tells its pages) and ends at once.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { Profile } from './lib/program.mjs';
import { launchAgain, SessionBus, startWithArguments } from './lib/launch.mjs';
import { waitFor } from './lib/wait.mjs';

const FIRST = 'vantorel://menu?action=image-resize&file=%2Ftmp%2Fa%20b.txt&name=caf%C3%A9';
const SECOND = 'vantorel://menu?action=pdf-merge&file=%2Ftmp%2Fsecond%20list.txt#end';

describe('deep links', () => {
  const profile = new Profile('deep-link');
  let bus;
  let app;
  let env;

  before(async () => {
    bus = await SessionBus.start();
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

  test('a later launch without a link reopens the running program and ends with 0', async () => {
    const before = (await heard()).length;
    const launch = await launchAgain(profile, [], { env });
    assert.equal(launch.code, 0, launch.output);
    assert.equal((await heard()).length, before);
  });
});
