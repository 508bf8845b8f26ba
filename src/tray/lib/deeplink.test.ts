import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installTrayProgram, settleAll, type TrayOptions } from '../testing/trayProgram';

beforeEach(() => {
  vi.resetModules();
});

const LIST = '/home/ann/.cache/com.app.vantorel/hand-over/list-1.txt';
const link = (action: string, file = LIST) =>
  `vantorel://menu?action=${encodeURIComponent(action)}&file=${encodeURIComponent(file)}`;

/** The page with no tool window open, and the routing functions loaded against it. */
async function page(options: TrayOptions = {}) {
  const program = await installTrayProgram({
    lists: { [LIST]: '/home/ann/a.png\n/home/ann/b.png\n' },
    ...options,
  });
  const deeplink = await import('./deeplink');
  /** What reached the tool window once it announced that it mounted. */
  const delivered = async () => {
    program.fw.deliver('app-ready');
    await settleAll();
    return program.fw.emitted;
  };
  return { ...program, ...deeplink, delivered };
}

describe('handleDeepLink', () => {
  const processing = (url: string) => `info Processing deep link: ${url}`;
  const handling = (action: string, file = LIST) =>
    `info Handling menu deep link: ${action} ${file}`;

  it.each([
    ['an empty link is ignored silently', '', [], [], []],
    ['a missing link is ignored silently', undefined, [], [], []],
    [
      'a link that is no URL is reported',
      'not a link',
      [processing('not a link'), 'error Error handling deep link: Invalid URL'],
      [],
      [['DeepLinkError', 'Invalid URL']],
    ],
    [
      'a link without "menu" is only logged',
      'vantorel://open?action=image-convert&file=%2Ftmp%2Fx',
      [processing('vantorel://open?action=image-convert&file=%2Ftmp%2Fx')],
      [],
      [],
    ],
    [
      'a menu link without a tool is dropped',
      'vantorel://menu?file=%2Ftmp%2Fx',
      [processing('vantorel://menu?file=%2Ftmp%2Fx')],
      [],
      [],
    ],
    [
      'a menu link with an empty list path is dropped',
      'vantorel://menu?action=image-convert&file=',
      [processing('vantorel://menu?action=image-convert&file=')],
      [],
      [],
    ],
    [
      '"menu" in the list path alone makes a menu request',
      'vantorel://open?action=video-trim&file=%2Fhome%2Fann%2Fmenus%2Fl.txt',
      [
        processing('vantorel://open?action=video-trim&file=%2Fhome%2Fann%2Fmenus%2Fl.txt'),
        handling('video-trim', '/home/ann/menus/l.txt'),
      ],
      ['/home/ann/menus/l.txt'],
      [],
    ],
    [
      'of a tool named twice the first counts',
      'vantorel://menu?action=image-resize&action=video-trim&file=%2Fl',
      [
        processing('vantorel://menu?action=image-resize&action=video-trim&file=%2Fl'),
        handling('image-resize', '/l'),
      ],
      ['/l'],
      [],
    ],
    [
      'a plus sign reads as a blank',
      'vantorel://menu?action=image-convert&file=/home/ann/my+list.txt',
      [
        processing('vantorel://menu?action=image-convert&file=/home/ann/my+list.txt'),
        handling('image-convert', '/home/ann/my list.txt'),
      ],
      ['/home/ann/my list.txt'],
      [],
    ],
    [
      'an encoded plus sign stays one',
      'vantorel://menu?action=image-convert&file=/home/ann/a%2Bb.txt',
      [
        processing('vantorel://menu?action=image-convert&file=/home/ann/a%2Bb.txt'),
        handling('image-convert', '/home/ann/a+b.txt'),
      ],
      ['/home/ann/a+b.txt'],
      [],
    ],
  ])('%s', async (_name, url, lines, read, reported) => {
    const p = await page({ lists: Object.fromEntries(read.map((path) => [path, 'a.png'])) });
    await p.handleDeepLink(url);
    await settleAll();
    expect(p.lines().filter((line) => !line.startsWith('info Opening Vantorel'))).toEqual(lines);
    expect(p.argsOf('read_hand_over_list').map((args) => args?.['path'])).toEqual(read);
    expect(p.reported()).toEqual(reported);
  });

  it('writes its lines to the program log only, never to the page console', async () => {
    const p = await page();
    await p.handleDeepLink('nonsense');
    await p.handleDeepLink(link('image-convert', '/nowhere'));
    await settleAll();
    expect(p.lines()).toHaveLength(5);
    expect(p.consoleLines()).toEqual([]);
  });
});

describe('handleMenuDeepLink', () => {
  it.each([
    ['a last line feed adds no path', 'a.png\nb.png\n', ['a.png', 'b.png']],
    ['empty lines are skipped, order kept', 'b.png\n\n\na.png', ['b.png', 'a.png']],
    ['carriage returns stay part of the paths', 'a.png\r\nb.png\r\n', ['a.png\r', 'b.png\r']],
    ['blanks are not trimmed', ' a.png \n', [' a.png ']],
  ])('reads the list file: %s', async (_name, text, files) => {
    const p = await page({ lists: { [LIST]: text } });
    await p.handleDeepLink(link('image-convert'));
    await settleAll();
    expect(await p.delivered()).toEqual([
      { event: 'transform-media', payload: { action: 'image-convert', files } },
    ]);
  });

  it.each([
    ['image-convert', '/app.html?media=image&action=image-convert', 'transform-media'],
    ['image-rotate-90-cw', '/app.html?media=image&action=image-rotate-90-cw', 'transform-media'],
    ['video-trim', '/app.html?media=video&action=video-trim', 'transform-media'],
    ['audio-optimize', '/app.html?media=audio&action=audio-optimize', 'transform-media'],
    ['pdf-split', '/app.html?media=pdf', 'transform-pdf'],
    ['batch-rename', '/app.html?media=misc', 'transform-misc'],
  ])('routes %s to a new tool window at %s', async (action, address, event) => {
    const p = await page();
    await p.handleDeepLink(link(action));
    await settleAll();
    expect(p.created()).toEqual([
      expect.objectContaining({
        label: 'app',
        url: address,
        title: 'Vantorel',
        width: 915,
        height: 520,
        minWidth: 915,
        minHeight: 400,
      }),
    ]);
    expect(p.fw.emitted).toEqual([]);
    expect(await p.delivered()).toEqual([
      { event, payload: { action, files: ['/home/ann/a.png', '/home/ann/b.png'] } },
    ]);
  });

  it.each(['image-no-such-tool', 'image-', 'pdf-convert\u0000'])(
    'reports %j, which is no tool, and opens its tab on its default tool with no files',
    async (action) => {
      const p = await page();
      await p.handleDeepLink(link(action));
      await settleAll();
      expect(p.created()).toEqual([
        expect.objectContaining({ url: `/app.html?media=${action.slice(0, action.indexOf('-'))}` }),
      ]);
      expect(await p.delivered()).toEqual([]);
      expect(p.reported()).toEqual([
        ['UnknownToolError', `Unknown tool requested: ${JSON.stringify(action)}`],
      ]);
    },
  );

  it.each(['svg-convert', 'font-convert', 'youtube-download', 'batch-renamer', 'pdf'])(
    'reads the list but routes nothing for %s',
    async (action) => {
      const p = await page();
      await p.handleDeepLink(link(action));
      await settleAll();
      expect(p.argsOf('read_hand_over_list')).toEqual([{ path: LIST }]);
      expect(p.created()).toEqual([]);
      expect(p.lines().filter((line) => line.startsWith('error'))).toEqual([]);
      expect(p.reported()).toEqual([]);
    },
  );

  it.each(['image-convert', 'svg-convert'])(
    'reports an unreadable list and opens nothing (%s)',
    async (action) => {
      const p = await page();
      await p.handleDeepLink(link(action, '/tmp/elsewhere.txt'));
      await settleAll();
      expect(p.lines().at(-1)).toBe(
        'error Error handling menu deep link: not a hand-over list: /tmp/elsewhere.txt',
      );
      expect(p.reported()).toEqual([
        ['MenuDeepLinkError', 'not a hand-over list: /tmp/elsewhere.txt'],
      ]);
      expect(p.created()).toEqual([]);
      expect(p.fw.emitted).toEqual([]);
    },
  );
});

describe('deep-link intake', () => {
  it('takes the first link of each delivery and drops the others', async () => {
    const other = '/home/ann/.cache/com.app.vantorel/hand-over/list-2.txt';
    const p = await page({ lists: { [LIST]: 'a.png', [other]: 'b.mp4' } });
    await p.startDeepLinkIntake();
    p.fw.deliver('deep-link://new-url', [
      link('image-convert'),
      link('video-trim', other),
      link('pdf-merge', other),
    ]);
    p.fw.deliver('deep-link://new-url', []);
    await settleAll();
    expect(p.argsOf('read_hand_over_list')).toEqual([{ path: LIST }]);
    expect(await p.delivered()).toEqual([
      { event: 'transform-media', payload: { action: 'image-convert', files: ['a.png'] } },
    ]);
  });
});
