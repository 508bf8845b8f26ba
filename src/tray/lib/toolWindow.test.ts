import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installTrayProgram, settleAll, type TrayOptions } from '../testing/trayProgram';

beforeEach(() => {
  vi.resetModules();
});

const FILES = ['/home/ann/a.png'];
const page = (address: string) => `vantorel-page://localhost${address}`;

async function routing(options: TrayOptions) {
  const program = await installTrayProgram(options);
  const openers = await import('./openers');
  const toolWindow = await import('./toolWindow');
  const focused = () =>
    program.argsOf('plugin:window|set_focus').filter((args) => args?.['label'] === 'app').length;
  return { ...program, ...openers, ...toolWindow, focused };
}

describe('openVantorel with an open tool window', () => {
  it.each([
    ['showing the tab', '/app.html?media=image&action=image-resize'],
    ['on its default tab', '/app.html?vantorel'],
    ['moved on within the tab', '/app.html?media=image&action=image-crop#top'],
  ])('hands the request over at once when %s', async (_name, address) => {
    const p = await routing({ windows: ['tray', 'app'], toolWindowAddress: page(address) });
    await p.openMediaTransformer(FILES, 'image-convert');
    await settleAll();
    expect(p.fw.emitted).toEqual([
      { event: 'activate', payload: 'image' },
      { event: 'transform-media', payload: { action: 'image-convert', files: FILES } },
    ]);
    expect(p.focused()).toBe(1);
    p.fw.deliver('feature-ready');
    expect(p.fw.emitted).toHaveLength(2);
    expect(p.created()).toEqual([]);
    expect(p.lines()).toEqual(['info Opening Vantorel: image ']);
  });

  it.each([
    ['image-optimize', '/app.html?media=video', 'image', 'transform-media'],
    ['pdf-split', '/app.html?media=image', 'pdf', 'transform-pdf'],
    ['batch-rename', '/app.html?media=pdf&action=pdf-merge', 'misc', 'transform-misc'],
  ] as const)(
    'sends %s once, at the first tool-ready after switching from %s',
    async (action, address, tab, event) => {
      const p = await routing({ windows: ['tray', 'app'], toolWindowAddress: page(address) });
      if (event === 'transform-media') await p.openMediaTransformer(FILES, action);
      else if (event === 'transform-pdf') await p.openPdfTransformer(FILES, action);
      else await p.openBatchRename(FILES);
      await settleAll();
      expect(p.fw.emitted).toEqual([{ event: 'activate', payload: tab }]);
      p.fw.deliver('feature-ready');
      p.fw.deliver('feature-ready');
      expect(p.fw.emitted).toEqual([
        { event: 'activate', payload: tab },
        { event, payload: { action, files: FILES } },
      ]);
      expect(p.fw.listenerCount('feature-ready')).toBe(0);
    },
  );

  it('drops the request and disarms the wait when the window cannot be focused', async () => {
    const p = await routing({ windows: ['tray', 'app'], toolWindowAddress: page('/app.html') });
    p.fw.handle('plugin:window|set_focus', () => {
      throw 'focus refused';
    });
    await p.openMediaTransformer(FILES, 'video-trim');
    await settleAll();
    p.fw.deliver('feature-ready');
    expect(p.fw.emitted).toEqual([{ event: 'activate', payload: 'video' }]);
    expect(p.fw.listenerCount('feature-ready')).toBe(0);
    expect(p.lines().at(-1)).toBe('error Error opening Vantorel: focus refused');
    expect(p.reported()).toEqual([['OpenVantorelError', 'focus refused']]);
  });
});

describe('openVantorel without a tool window', () => {
  it('opens it on the tab and hands the request over once, when it has mounted', async () => {
    const p = await routing({});
    const plausible = vi.fn();
    vi.stubGlobal('window', { ...window, plausible });
    await p.openMediaTransformer(FILES, 'video-trim');
    await settleAll();
    expect(p.created().map((options) => options['url'])).toEqual([
      '/app.html?media=video&action=video-trim',
    ]);
    expect(plausible.mock.calls).toEqual([['open-vantorel']]);
    expect(p.fw.emitted).toEqual([]);
    p.fw.deliver('app-ready');
    p.fw.deliver('app-ready');
    expect(p.fw.emitted).toEqual([
      { event: 'transform-media', payload: { action: 'video-trim', files: FILES } },
    ]);
  });

  it('lets a request that finds the window still mounting wait for it', async () => {
    const p = await routing({ toolWindowAddress: page('/app.html?media=image&action=image-crop') });
    await p.openMediaTransformer(['/first.png'], 'image-crop');
    await settleAll();
    await p.openMediaTransformer(['/second.png'], 'image-convert');
    await settleAll();
    expect(p.fw.emitted).toEqual([]);
    p.fw.deliver('app-ready');
    await settleAll();
    expect(p.fw.emitted).toEqual([
      { event: 'transform-media', payload: { action: 'image-crop', files: ['/first.png'] } },
      { event: 'activate', payload: 'image' },
      { event: 'transform-media', payload: { action: 'image-convert', files: ['/second.png'] } },
    ]);
    expect(p.created()).toHaveLength(1);
  });

  it('does not hold later requests after a creation that found the window open', async () => {
    const p = await routing({ windows: ['tray'] });
    // The window appears between the request's look-up and its own creation.
    p.fw.handle('plugin:window|get_all_windows', () => {
      const open = [...p.windows];
      p.windows.add('app');
      return open;
    });
    await p.openPdfTransformer(FILES, 'pdf-merge');
    await settleAll();
    await p.openPdfTransformer(['/later.pdf'], 'pdf-split');
    await settleAll();
    expect(p.created()).toEqual([]);
    expect(p.fw.emitted.map((e) => e.event)).toEqual(['activate', 'activate']);
  });

  it('reports a failed look-up and opens nothing', async () => {
    const p = await routing({});
    p.fw.handle('plugin:window|get_all_windows', () => {
      throw 'window list unavailable';
    });
    await p.openBatchRename(FILES);
    await settleAll();
    expect(p.created()).toEqual([]);
    expect(p.lines()).toEqual([
      'info Opening Vantorel: misc ',
      'error Error opening Vantorel: window list unavailable',
    ]);
    expect(p.reported()).toEqual([['OpenVantorelError', 'window list unavailable']]);
  });

  it('refuses a tool without a media prefix', async () => {
    const p = await routing({});
    await expect(p.openMediaTransformer(FILES, 'svg-convert')).rejects.toThrow(
      'Unsupported action: svg-convert',
    );
    await settleAll();
    expect(p.fw.calls.filter((c) => c.cmd.startsWith('plugin:window'))).toEqual([]);
  });
});
