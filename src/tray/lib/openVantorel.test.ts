import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installTrayProgram, settleAll, type TrayOptions } from '../testing/trayProgram';

beforeEach(() => {
  vi.resetModules();
});

const LIST = '/home/ann/.cache/com.app.vantorel/hand-over/list-1.txt';
const REQUEST = `vantorel://menu?action=video-trim&file=${encodeURIComponent(LIST)}`;

async function page(options: TrayOptions) {
  const program = await installTrayProgram(options);
  const plausible = vi.fn();
  vi.stubGlobal('window', { ...window, plausible });
  const { openVantorel } = await import('./openVantorel');
  return { ...program, openVantorel, plausible };
}

describe('openVantorel without arguments', () => {
  it('replays the first current link instead of opening the window plainly', async () => {
    const p = await page({
      currentLinks: [REQUEST, 'vantorel://menu?action=pdf-merge&file=%2Fother'],
      lists: { [LIST]: '/home/ann/clip.mov\n' },
      toolWindowAddress: 'vantorel-page://localhost/app.html?media=video&action=video-trim',
    });
    await p.openVantorel();
    await p.openVantorel();
    await settleAll();
    expect(p.lines().filter((line) => line.startsWith('info Opening Vantorel: vantorel'))).toEqual([
      `info Opening Vantorel: ${REQUEST},vantorel://menu?action=pdf-merge&file=%2Fother`,
      `info Opening Vantorel: ${REQUEST},vantorel://menu?action=pdf-merge&file=%2Fother`,
    ]);
    // Each call reads the list anew and sends its files once more.
    expect(p.argsOf('read_hand_over_list')).toEqual([{ path: LIST }, { path: LIST }]);
    expect(p.created().map((options) => options['url'])).toEqual([
      '/app.html?media=video&action=video-trim',
    ]);
    p.fw.deliver('app-ready');
    await settleAll();
    const request = { action: 'video-trim', files: ['/home/ann/clip.mov'] };
    expect(p.fw.emitted).toEqual([
      { event: 'transform-media', payload: request },
      { event: 'activate', payload: 'video' },
      { event: 'transform-media', payload: request },
    ]);
  });

  it('opens nothing when the replayed list file is gone', async () => {
    const p = await page({ currentLinks: [REQUEST] });
    await p.openVantorel();
    await settleAll();
    expect(p.created()).toEqual([]);
    expect(p.reported()).toEqual([['MenuDeepLinkError', `not a hand-over list: ${LIST}`]]);
  });

  it.each([
    ['no delivery yet', null],
    ['an empty delivery', []],
  ])('with %s opens the tool window, then only focuses it', async (_name, currentLinks) => {
    const p = await page({ currentLinks });
    await p.openVantorel();
    await settleAll();
    await p.openVantorel();
    await settleAll();
    expect(p.lines()).toEqual(['info Opening Vantorel: null', 'info Opening Vantorel: null']);
    expect(p.created()).toEqual([
      {
        title: 'Vantorel',
        transparent: true,
        titleBarStyle: 'overlay',
        visible: false,
        hiddenTitle: true,
        url: 'app.html?vantorel',
        width: 915,
        height: 520,
        minWidth: 915,
        label: 'app',
      },
    ]);
    expect(p.plausible.mock.calls).toEqual([['open-vantorel'], ['open-vantorel']]);
  });

  it('reports a deep-link service that cannot be asked, and opens nothing', async () => {
    const p = await page({});
    p.fw.handle('plugin:deep-link|get_current', () => {
      throw 'not allowed for this window';
    });
    await p.openVantorel();
    await settleAll();
    expect(p.created()).toEqual([]);
    expect(p.lines()).toEqual(['error Error opening Vantorel: not allowed for this window']);
    expect(p.reported()).toEqual([['OpenVantorelError', 'not allowed for this window']]);
    expect(p.plausible).not.toHaveBeenCalled();
  });
});
