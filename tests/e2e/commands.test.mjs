// Native commands called by name through the page bridge: who may call, how names are matched,
// how arguments are checked, and what reaches the page on failure (always a plain string).

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { PAGE_ORIGIN, Profile, Running } from './lib/program.mjs';

describe('native commands', () => {
  const profile = new Profile('commands');
  let app;

  before(async () => {
    profile.writeInstallation({
      constants: { support_mail: 'help@example.test', 'key with space': 'x y' },
    });
    app = await Running.start(profile);
    await app.openSplash();
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  test('every application window may call get_system_architecture', async () => {
    const driverWindow = await app.driverWindow();
    // The driver's window starts on about:blank, which is no page of ours: no command at all.
    const outside = await app.invoke(driverWindow, 'get_system_architecture');
    assert.equal(outside.type, 'string', JSON.stringify(outside));
    assert.match(outside.err, /not allowed/);

    // The report page mounts without the store, which a window outside the labels cannot open.
    await app.session.navigate(`${PAGE_ORIGIN}/report.html`);
    await app.waitUntilReady(driverWindow);
    for (const label of ['tray', 'splash', driverWindow]) {
      assert.deepEqual(await app.invoke(label, 'get_system_architecture'), { ok: 'x86_64' }, label);
    }
  });

  test('names are matched whole, exactly and case-sensitively', async () => {
    const cases = [
      { command: 'get_system_architecture', args: [], want: { ok: 'x86_64' } },
      { command: 'get_system_architecture', args: [{}], want: { ok: 'x86_64' } },
      { command: 'get_system_architecture', args: [{ key: 'ignored' }], want: { ok: 'x86_64' } },
      { command: 'get_system_architecture', args: [null], want: { ok: 'x86_64' } },
      { command: 'Get_system_architecture', want: 'Command Get_system_architecture not found' },
      { command: 'GET_SYSTEM_ARCHITECTURE', want: 'Command GET_SYSTEM_ARCHITECTURE not found' },
      { command: ' get_system_architecture', want: 'Command  get_system_architecture not found' },
      { command: 'get_system_architecture ', want: 'Command get_system_architecture  not found' },
      { command: 'get_system', want: 'Command get_system not found' },
      { command: 'get_system_architecture_x', want: 'Command get_system_architecture_x not found' },
      { command: 'no_such_command', want: 'Command no_such_command not found' },
      { command: '', want: 'Command  not found' },
    ];
    for (const { command, args = [], want } of cases) {
      const got = await app.invoke('tray', command, ...args);
      const expected = typeof want === 'string' ? { err: want, type: 'string' } : want;
      assert.deepEqual(got, expected, JSON.stringify(command));
    }
  });

  test('get_constant_value checks its argument and reads the installation constants', async () => {
    const argumentError = (cause) =>
      `invalid args \`key\` for command \`get_constant_value\`: ${cause}`;
    const cases = [
      {
        name: 'no arguments',
        args: [],
        want: { err: argumentError('command get_constant_value missing required key key') },
      },
      {
        name: 'empty arguments',
        args: [{}],
        want: { err: argumentError('command get_constant_value missing required key key') },
      },
      {
        name: 'key of another case',
        args: [{ Key: 'support_mail' }],
        want: { err: argumentError('command get_constant_value missing required key key') },
      },
      {
        name: 'null key',
        args: [{ key: null }],
        want: { err: argumentError('invalid type: null, expected a string') },
      },
      { name: 'number key', args: [{ key: 7 }], want: { err: /^invalid args `key` for command/ } },
      {
        name: 'list key',
        args: [{ key: ['a'] }],
        want: { err: /^invalid args `key` for command/ },
      },
      { name: 'absent constant', args: [{ key: 'not_configured' }], want: { ok: null } },
      {
        name: 'present constant',
        args: [{ key: 'support_mail' }],
        want: { ok: 'help@example.test' },
      },
      { name: 'key with a space', args: [{ key: 'key with space' }], want: { ok: 'x y' } },
      {
        name: 'extra members ignored',
        args: [{ key: 'support_mail', x: 1 }],
        want: { ok: 'help@example.test' },
      },
      { name: 'key differing in case', args: [{ key: 'SUPPORT_MAIL' }], want: { ok: null } },
    ];
    for (const { name, args, want } of cases) {
      const got = await app.invoke('splash', 'get_constant_value', ...args);
      if ('ok' in want) {
        assert.deepEqual(got, want, name);
      } else {
        assert.equal(got.type, 'string', `${name}: rejection must be a plain string`);
        if (want.err instanceof RegExp) assert.match(got.err, want.err, name);
        else assert.equal(got.err, want.err, name);
      }
    }
  });

  test('calls in flight at the same time each get their own answer', async () => {
    const answers = await app.executeAsync(
      'tray',
      `const done = arguments[arguments.length - 1];
       const calls = [];
       for (let i = 0; i < 50; i++) {
         calls.push(i % 2
           ? window.__FW__.invoke('get_system_architecture')
           : window.__FW__.invoke('get_constant_value', { key: i % 4 ? 'support_mail' : 'nope' }));
       }
       Promise.all(calls).then(done, (e) => done({ failed: String(e) }));`,
    );
    const expected = Array.from({ length: 50 }, (_, i) =>
      i % 2 ? 'x86_64' : i % 4 ? 'help@example.test' : null,
    );
    assert.deepEqual(answers, expected);
  });
});
