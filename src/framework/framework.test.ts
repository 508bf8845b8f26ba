import { describe, expect, it, vi } from 'vitest';
import { getSystemArchitecture } from './commands';
import { currentLabel, emit, invoke, listen, once } from './index';
import { installFakeBridge } from './testing/fakeBridge';

describe('invoke', () => {
  it('passes the command name and the arguments object through unchanged', async () => {
    const fw = installFakeBridge();
    fw.handle('run_bin', (args) => ['out', String(args['bin'])]);
    const args = { bin: '/opt/x', args: ['-a', 'b c'] };

    await expect(invoke('run_bin', args)).resolves.toEqual(['out', '/opt/x']);
    expect(fw.calls).toEqual([{ cmd: 'run_bin', args }]);
    expect(fw.calls[0]?.args).toBe(args);
  });

  it('sends an empty arguments object when the caller gives none', async () => {
    const fw = installFakeBridge();
    fw.handle('get_locale', () => 'en-US');
    await invoke('get_locale');
    expect(fw.calls).toEqual([{ cmd: 'get_locale', args: {} }]);
  });

  it.each([
    [
      'a thrown text',
      () => {
        throw 'Command failed with status: exit status: 99';
      },
      'Command failed with status: exit status: 99',
    ],
    ['an unknown command', undefined, 'command nope not found'],
  ])('rejects with the plain text of %s, not an Error', async (_case, handler, text) => {
    const fw = installFakeBridge();
    if (handler) fw.handle('nope', handler);
    const failure: unknown = await invoke('nope').then(
      () => 'resolved',
      (e: unknown) => e,
    );
    expect(failure).toBe(text);
    expect(failure).not.toBeInstanceOf(Error);
  });

  it('fails with an Error naming the missing bridge outside the program', async () => {
    await expect(invoke('get_locale')).rejects.toThrow(/window\.__FW__ is missing/);
    await expect(listen('x', () => {})).rejects.toThrow(/window\.__FW__ is missing/);
    await expect(emit('x')).rejects.toThrow(/window\.__FW__ is missing/);
    expect(() => currentLabel()).toThrow(/window\.__FW__ is missing/);
  });
});

describe('events', () => {
  it('hands each listener the event name and payload of its own event only', async () => {
    const fw = installFakeBridge();
    const heard: unknown[] = [];
    await listen<{ files: string[] }>('transform-image', (e) => heard.push(e));
    await listen('settings:open', (e) => heard.push(e));

    fw.deliver('transform-image', { files: ['/a.png'] });

    expect(heard).toEqual([{ event: 'transform-image', payload: { files: ['/a.png'] } }]);
  });

  it('stops delivering after unlisten, and a second unlisten does nothing', async () => {
    const fw = installFakeBridge();
    const handler = vi.fn();
    const unlisten = await listen('vantorel:open', handler);
    fw.deliver('vantorel:open');
    unlisten();
    unlisten();
    fw.deliver('vantorel:open');

    expect(handler).toHaveBeenCalledTimes(1);
    expect(fw.listenerCount('vantorel:open')).toBe(0);
  });

  it('once fires for the first delivery only and removes its listener', async () => {
    const fw = installFakeBridge();
    const handler = vi.fn();
    const unlisten = await once<number>('feature-ready', handler);
    fw.deliver('feature-ready', 1);
    fw.deliver('feature-ready', 2);

    expect(handler.mock.calls).toEqual([[{ event: 'feature-ready', payload: 1 }]]);
    expect(fw.listenerCount('feature-ready')).toBe(0);
    unlisten(); // already gone: must not throw or remove anything else
  });

  it('once can be cancelled before anything arrives', async () => {
    const fw = installFakeBridge();
    const handler = vi.fn();
    const unlisten = await once('app-ready', handler);
    unlisten();
    fw.deliver('app-ready');
    expect(handler).not.toHaveBeenCalled();
  });

  it('emit broadcasts the payload, reaching this page too', async () => {
    const fw = installFakeBridge();
    const handler = vi.fn();
    await listen('app-ready', handler);
    await emit('app-ready', { label: 'app' });

    expect(fw.emitted).toEqual([{ event: 'app-ready', payload: { label: 'app' } }]);
    expect(handler).toHaveBeenCalledWith({ event: 'app-ready', payload: { label: 'app' } });
  });
});

describe('window and commands', () => {
  it('currentLabel reports the label the native side gave this window', () => {
    installFakeBridge('tray');
    expect(currentLabel()).toBe('tray');
  });

  it('getSystemArchitecture calls get_system_architecture and returns its text', async () => {
    const fw = installFakeBridge();
    fw.handle('get_system_architecture', () => 'x86_64');
    await expect(getSystemArchitecture()).resolves.toBe('x86_64');
    expect(fw.calls.map((c) => c.cmd)).toEqual(['get_system_architecture']);
  });
});
