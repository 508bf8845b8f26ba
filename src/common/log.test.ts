import { afterEach, describe, expect, it, vi } from 'vitest';
import { getErrorMessage } from './errors';
import { debug, error, info, trace, warn } from './log';
import { clearSecrets, registerSecret } from './secrets';
import { installFakeProgram, settle } from './testServices';

afterEach(() => clearSecrets());

describe('log facade', () => {
  it.each([
    ['error', error, 'error', 1],
    ['warn', warn, 'warn', 2],
    ['info', info, 'info', 3],
    ['debug', debug, 'debug', 4],
    ['trace', trace, 'debug', 5],
  ] as const)(
    '%s writes the console and the native log',
    async (_n, write, consoleLevel, level) => {
      const { logged } = installFakeProgram();
      const console_ = vi.spyOn(console, consoleLevel).mockImplementation(() => undefined);
      write('Moving a to b');
      expect(console_).toHaveBeenCalledWith('Moving a to b');
      await settle();
      expect(logged).toEqual([[level, 'Moving a to b']]);
    },
  );

  it('passes an empty message on as an empty line and record', async () => {
    const { logged } = installFakeProgram();
    const console_ = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    error('');
    await settle();
    expect(console_).toHaveBeenCalledWith('');
    expect(logged).toEqual([[1, '']]);
  });

  it('keeps the console line when the native log refuses or is missing', async () => {
    const { fw } = installFakeProgram();
    fw.handle('plugin:log|log', () => {
      throw 'log sink gone';
    });
    const console_ = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    warn('odd');
    vi.stubGlobal('window', {});
    warn('odder');
    await settle();
    expect(console_.mock.calls).toEqual([['odd'], ['odder']]);
  });

  it('never writes a service key', async () => {
    const { logged } = installFakeProgram();
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    registerSecret('sk-abcdefghijklmnop');
    info('request with sk-abcdefghijklmnop failed');
    await settle();
    expect(logged).toEqual([[3, 'request with [redacted] failed']]);
  });
});

describe('getErrorMessage', () => {
  it.each([
    [new Error('boom'), 'boom'],
    [new TypeError('bad type'), 'bad type'],
    ['boom', 'boom'],
    [42, '42'],
    [undefined, 'undefined'],
    [null, 'null'],
    [{ reason: 'x' }, '[object Object]'],
  ])('of %j is %j', (value, message) => {
    expect(getErrorMessage(value)).toBe(message);
  });
});
