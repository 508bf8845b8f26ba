import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { Navigation } from './Navigation';

import { menuGroups } from './lib/menu';
import { TAB_TOOLS, type TabTools } from './lib/tools';

const TABS: [string, TabTools][] = [
  ['image', TAB_TOOLS.image],
  ['video', TAB_TOOLS.video],
  ['audio', TAB_TOOLS.audio],
  ['pdf', TAB_TOOLS.pdf],
  ['misc', TAB_TOOLS.misc],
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
    expect(TAB_TOOLS.image.toolFor(id)?.id).toBe(frame);
  });

  it('hears the flip and rotate presets in those tools’ frames', () => {
    expect(TAB_TOOLS.image.toolFor('image-flip')?.presets).toEqual([
      'image-flip-horizontal',
      'image-flip-vertical',
    ]);
    expect(TAB_TOOLS.image.toolFor('image-rotate')?.presets).toEqual([
      'image-rotate-90-cw',
      'image-rotate-90-ccw',
      'image-rotate-180',
    ]);
  });

  it('gives the download tools no intake, the other-site one under its own frame name', () => {
    const downloads = ['youtube-download', 'youtube-mp3', 'other'].map((value) =>
      TAB_TOOLS.video.toolFor(value),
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
    ['image-flip-vertical', TAB_TOOLS.image, ['image-flip']],
    ['image-rotate-90-cw', TAB_TOOLS.image, ['image-rotate']],
    ['image-convert', TAB_TOOLS.image, ['image-convert']],
    ['image-whatever', TAB_TOOLS.image, []],
    ['youtube-mp3', TAB_TOOLS.video, ['youtube-mp3']],
  ])('with %s lights up %j', (value, tools, expected) => {
    expect(highlighted(value, tools)).toEqual(expected);
  });

  it('draws a grouped menu as its titled groups in order', () => {
    const html = renderToStaticMarkup(
      <Navigation value="video-convert" menu={TAB_TOOLS.video.menu} onChange={() => undefined} />,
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
