import { describe, expect, it } from 'vitest';
import {
  BaseDirectory,
  appDataDir,
  appLogDir,
  basename,
  desktopDir,
  documentDir,
  downloadDir,
  extname,
  homeDir,
  join,
  resolve,
  resolveResource,
  resourceDir,
  tempDir,
} from './path';
import { installFakeBridge } from './testing/fakeBridge';

describe('folders', () => {
  // The numbers are shared with the native side: a changed one would name another folder.
  it.each([
    ['appDataDir', appDataDir, 14],
    ['appLogDir', appLogDir, 17],
    ['tempDir', tempDir, 12],
    ['homeDir', homeDir, 21],
    ['resourceDir', resourceDir, 11],
    ['desktopDir', desktopDir, 18],
    ['documentDir', documentDir, 6],
    ['downloadDir', downloadDir, 7],
  ])('%s asks for base directory %i', async (_name, folder, number) => {
    const fw = installFakeBridge();
    fw.handle('plugin:path|resolve_directory', (args) => `/dir/${String(args['directory'])}`);
    await expect(folder()).resolves.toBe(`/dir/${number}`);
    expect(fw.calls).toEqual([
      { cmd: 'plugin:path|resolve_directory', args: { directory: number } },
    ]);
  });

  it('keeps the enum numbers the native table uses', () => {
    expect([BaseDirectory.Audio, BaseDirectory.AppData, BaseDirectory.Template]).toEqual([
      1, 14, 23,
    ]);
  });

  it('resolves a resource path below the resource folder', async () => {
    const fw = installFakeBridge();
    fw.handle('plugin:path|resolve_directory', () => '/opt/app/bin/helper');
    await resolveResource('bin/helper');
    expect(fw.calls[0]?.args).toEqual({ directory: 11, path: 'bin/helper' });
  });
});

describe('path functions', () => {
  it('sends the parts of join and resolve as one list', async () => {
    const fw = installFakeBridge();
    fw.handle('plugin:path|join', () => '/a/b');
    fw.handle('plugin:path|resolve', () => '/w/a');
    await join('/a', 'b');
    await resolve('a');
    expect(fw.calls.map((c) => c.args)).toEqual([{ paths: ['/a', 'b'] }, { paths: ['a'] }]);
  });

  it('passes the extension to strip and the native failure text on', async () => {
    const fw = installFakeBridge();
    fw.handle('plugin:path|basename', () => 'clip');
    fw.handle('plugin:path|extname', () => {
      throw 'path does not have an extension';
    });
    await basename('/v/clip.mov', '.mov');
    expect(fw.calls[0]?.args).toEqual({ path: '/v/clip.mov', ext: '.mov' });
    await expect(extname('/v/README')).rejects.toBe('path does not have an extension');
  });
});
