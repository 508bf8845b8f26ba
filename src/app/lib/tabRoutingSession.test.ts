import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeProgram, type FakeProgram } from '../../common/testServices';

import { TabRouter } from './tabRouting';
import { TabRoutingSession } from './tabRoutingSession';
import { TAB_TOOLS, type TabTools } from './tools';

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

/** A shown tab whose first tool is on screen and has announced itself. */
async function shownTab(fake: FakeProgram, tools: TabTools, changed = vi.fn()) {
  const router = new TabRouter(tools.defaultTool, (id) => tools.toolFor(id)?.id, tools.defaultTool);
  const session = new TabRoutingSession(router, tools, changed);
  await flush();
  router.toolMounted(0);
  fake.fw.deliver('feature-ready');
  return { router, session };
}

const handOvers = (fake: FakeProgram) =>
  fake.fw.emitted.filter(({ event }) => event !== 'feature-ready');

describe('TabRoutingSession', () => {
  let fake: FakeProgram;
  beforeEach(() => {
    fake = installFakeProgram();
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
  });

  it('hands a request for the shown tool over under the tool id, with the files only', async () => {
    await shownTab(fake, TAB_TOOLS.pdf);
    fake.fw.deliver('transform-pdf', { action: 'pdf-convert', files: ['/d/a.pdf'] });
    expect(handOvers(fake)).toEqual([{ event: 'pdf-convert', payload: { files: ['/d/a.pdf'] } }]);
  });

  it('switches for another tool and hands over at that tool’s announcement', async () => {
    const changed = vi.fn();
    const { router } = await shownTab(fake, TAB_TOOLS.pdf, changed);
    fake.fw.deliver('transform-pdf', { action: 'pdf-split', files: ['/d/a.pdf'] });
    expect(changed).toHaveBeenCalled();
    expect(router.view.tool).toBe('pdf-split');
    expect(handOvers(fake)).toEqual([]);

    router.toolMounted(router.view.mount);
    fake.fw.deliver('feature-ready');
    fake.fw.deliver('feature-ready');
    expect(handOvers(fake)).toEqual([{ event: 'pdf-split', payload: { files: ['/d/a.pdf'] } }]);
  });

  it.each([
    ['the Image tab logs each request', TAB_TOOLS.image, ['transform-media image-crop']],
    ['the Video tab logs none', TAB_TOOLS.video, []],
  ])('%s', async (_, tools, lines) => {
    await shownTab(fake, tools);
    fake.fw.deliver(tools.routingEvent, {
      action: tools.menu === TAB_TOOLS.image.menu ? 'image-crop' : 'video-trim',
      files: ['/p/a.png'],
    });
    await flush();
    expect(fake.logged.map(([, message]) => message)).toEqual(lines);
  });

  it('reports a request for no tool of the tab and shows the default tool again', async () => {
    const { router } = await shownTab(fake, TAB_TOOLS.image);
    fake.fw.deliver('transform-media', { action: 'image-crop', files: ['/p/a.png'] });
    await flush();
    fake.fw.deliver('transform-media', { action: 'image-convert\u0000', files: ['/p/b.png'] });
    await flush();
    expect(router.view.tool).toBe('image-convert');
    expect(fake.logged).toContainEqual([1, 'Unknown tool requested: "image-convert\\u0000"']);
    router.toolMounted(router.view.mount);
    fake.fw.deliver('feature-ready');
    await flush();
    expect(handOvers(fake)).toEqual([]);
  });

  it.each([
    ['no payload', null],
    ['no tool id', { files: ['/p/a.png'] }],
    ['an empty tool id', { action: '', files: ['/p/a.png'] }],
    ['no list of files', { action: 'image-crop', files: '/p/a.png' }],
  ])('ignores a request with %s', async (_, payload) => {
    const changed = vi.fn();
    const { router } = await shownTab(fake, TAB_TOOLS.image, changed);
    fake.fw.deliver('transform-media', payload);
    await flush();
    expect(router.view.tool).toBe('image-convert');
    expect(changed).not.toHaveBeenCalled();
    expect(fake.logged).toEqual([]);
  });

  it('takes no request once its tab was left', async () => {
    const { router, session } = await shownTab(fake, TAB_TOOLS.image);
    session.close();
    fake.fw.deliver('transform-media', { action: 'image-convert', files: ['/p/a.png'] });
    fake.fw.deliver('transform-media', { action: 'image-crop', files: ['/p/b.png'] });
    expect(router.view.tool).toBe('image-convert');
    expect(handOvers(fake)).toEqual([]);
    expect(fake.fw.listenerCount('transform-media')).toBe(0);
    expect(fake.fw.listenerCount('feature-ready')).toBe(0);
  });
});
