import { describe, expect, it } from 'vitest';
import { check } from './updater';
import type { DownloadEvent } from './updater';
import { installFakeBridge } from './testing/fakeBridge';

const offer = {
  rid: 7,
  currentVersion: '0.0.319',
  version: '0.0.320',
  date: '2025-01-31T14:05:09Z',
  body: null,
  rawJson: { version: 'v0.0.320' },
};

describe('updater', () => {
  it('answers null without an update and an Update with the offer', async () => {
    const fw = installFakeBridge('app');
    let answer: typeof offer | null = null;
    fw.handle('plugin:updater|check', () => answer);
    await expect(check()).resolves.toBeNull();

    answer = offer;
    const update = await check({ timeout: 5000 });
    expect(update).toMatchObject({
      available: true,
      currentVersion: '0.0.319',
      version: '0.0.320',
      date: '2025-01-31T14:05:09Z',
      body: undefined,
      rawJson: { version: 'v0.0.320' },
    });
    expect(fw.calls.map((c) => c.args)).toEqual([{}, { timeout: 5000 }]);
  });

  it('reports download events under a name of its own and stops listening after', async () => {
    const fw = installFakeBridge('app');
    fw.handle('plugin:updater|check', () => offer);
    const sent: DownloadEvent[] = [
      { event: 'Started', data: { contentLength: 10 } },
      { event: 'Progress', data: { chunkLength: 10 } },
      { event: 'Finished' },
    ];
    const names: string[] = [];
    fw.handle('plugin:updater|download_and_install', (args) => {
      const name = String(args['onEvent']);
      names.push(name);
      for (const event of sent) fw.deliver(name, event);
      return null;
    });
    const update = await check();
    const heard: DownloadEvent[] = [];
    await update!.downloadAndInstall((e) => heard.push(e));
    await update!.downloadAndInstall((e) => heard.push(e));

    expect(heard).toEqual([...sent, ...sent]);
    expect(names[0]).toMatch(/^updater:\/\/download\//);
    expect(names[0]).not.toBe(names[1]);
    expect(fw.calls.at(-1)?.args).toEqual({ rid: 7, onEvent: names[1] });
    expect(fw.listenerCount(names[0]!)).toBe(0);
  });

  it('stops listening when the download is refused and passes the text on', async () => {
    const fw = installFakeBridge('app');
    fw.handle('plugin:updater|check', () => offer);
    let name = '';
    fw.handle('plugin:updater|download', (args) => {
      name = String(args['onEvent']);
      throw 'the update package failed verification: the signature was made with another key';
    });
    fw.handle('plugin:updater|install', () => null);
    const update = (await check())!;
    await expect(update.download(() => {})).rejects.toBe(
      'the update package failed verification: the signature was made with another key',
    );
    expect(fw.listenerCount(name)).toBe(0);

    await update.install();
    await update.download().catch(() => undefined);
    expect(fw.calls.slice(-2).map((c) => c.args)).toEqual([{ rid: 7 }, { rid: 7 }]);
  });
});
