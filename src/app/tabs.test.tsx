import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { Navigation } from './Navigation';
import { AUDIO_TOOLS } from './audio/tools';
import { PHOTO_TOOLS } from './image/tools';
import { menuGroups } from './lib/menu';
import type { TabTools } from './lib/tools';
import { MISC_TOOLS } from './misc/tools';
import { PDF_TOOLS } from './pdf/tools';
import { VIDEO_TOOLS } from './video/tools';

const TABS: [string, TabTools][] = [
  ['image', PHOTO_TOOLS],
  ['video', VIDEO_TOOLS],
  ['audio', AUDIO_TOOLS],
  ['pdf', PDF_TOOLS],
  ['misc', MISC_TOOLS],
];

const items = (tools: TabTools) => menuGroups(tools.menu).flatMap((group) => group.items);

describe('tool tabs', () => {
  it.each(TABS)('%s: every menu entry shows its tool, the first one by default', (_, tools) => {
    for (const item of items(tools)) expect(tools.toolFor(item.value)?.title).toBe(item.title);
    expect(tools.defaultTool).toBe(items(tools)[0]?.value);
  });

  it.each([
    ['image-convert', 'image-convert'],
    ['image-flip', 'image-flip'],
    ['image-flip-vertical', 'image-flip'],
    ['image-flip-horizontal', 'image-flip'],
    ['image-rotate-90-ccw', 'image-rotate'],
    ['image-rotate-180', 'image-rotate'],
    ['svg-convert', 'svg-convert'],
    ['image-whatever', undefined],
    ['video-convert', undefined],
    ['toString', undefined],
  ])('the Image tab shows %s with the frame %s', (id, frame) => {
    expect(PHOTO_TOOLS.toolFor(id)?.id).toBe(frame);
  });

  it('hears the flip and rotate presets in those tools’ frames', () => {
    expect(PHOTO_TOOLS.toolFor('image-flip')?.presets).toEqual([
      'image-flip-horizontal',
      'image-flip-vertical',
    ]);
    expect(PHOTO_TOOLS.toolFor('image-rotate')?.presets).toEqual([
      'image-rotate-90-cw',
      'image-rotate-90-ccw',
      'image-rotate-180',
    ]);
  });

  it('gives the download tools no intake, the other-site one under its own frame name', () => {
    const downloads = ['youtube-download', 'youtube-mp3', 'other'].map((value) =>
      VIDEO_TOOLS.toolFor(value),
    );
    expect(downloads.map((tool) => [tool?.id, tool?.takesFiles])).toEqual([
      ['youtube-download', false],
      ['youtube-mp3', false],
      ['other-download', false],
    ]);
  });
});

describe('Navigation', () => {
  const highlighted = (value: string, tools: TabTools) =>
    [
      ...renderToStaticMarkup(
        <Navigation value={value} menu={tools.menu} onChange={() => undefined} />,
      ).matchAll(/aria-current="true" data-value="([^"]+)"/g),
    ].map((match) => match[1]);

  it.each([
    ['image-flip-vertical', PHOTO_TOOLS, ['image-flip']],
    ['image-rotate-90-cw', PHOTO_TOOLS, ['image-rotate']],
    ['image-convert', PHOTO_TOOLS, ['image-convert']],
    ['image-whatever', PHOTO_TOOLS, []],
    ['youtube-mp3', VIDEO_TOOLS, ['youtube-mp3']],
  ])('with %s lights up %j', (value, tools, expected) => {
    expect(highlighted(value, tools)).toEqual(expected);
  });

  it('draws a grouped menu as its titled groups in order', () => {
    const html = renderToStaticMarkup(
      <Navigation value="video-convert" menu={VIDEO_TOOLS.menu} onChange={() => undefined} />,
    );
    const titles = [...html.matchAll(/navigation-group-title">([^<]+)</g)].map((m) => m[1]);
    expect(titles).toEqual(['Video Tools', 'Youtube Tools', 'Other Media']);
  });

  it('draws a plain list without group titles', () => {
    const html = renderToStaticMarkup(
      <Navigation
        value=""
        menu={[{ icon: 'settings', title: 'General', value: 'general' }]}
        onChange={() => undefined}
      />,
    );
    expect(html).not.toContain('navigation-group-title');
    expect(html).toContain('General');
  });
});
