import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeProgram, type FakeProgram } from '../../common/testServices';
import { PHOTO_TOOLS } from '../image/tools';
import { PDF_TOOLS } from '../pdf/tools';
import { VIDEO_TOOLS } from '../video/tools';
import { TabRouter } from './tabRouting';
import { TabRoutingSession } from './tabRoutingSession';
import type { TabTools } from './tools';

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

/** A shown tab whose first tool is on screen and has announced itself. */
async function shownTab(fake: FakeProgram, tools: TabTools, changed = vi.fn()) {
  const router = new TabRouter(tools.defaultTool, (id) => tools.toolFor(id)?.id);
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
    await shownTab(fake, PDF_TOOLS);
    fake.fw.deliver('transform-pdf', { action: 'pdf-convert', files: ['/d/a.pdf'] });
    expect(handOvers(fake)).toEqual([{ event: 'pdf-convert', payload: { files: ['/d/a.pdf'] } }]);
  });

  it('switches for another tool and hands over at that tool’s announcement', async () => {
    const changed = vi.fn();
    const { router } = await shownTab(fake, PDF_TOOLS, changed);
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
    ['the Image tab logs each request', PHOTO_TOOLS, ['transform-media image-crop']],
    ['the Video tab logs none', VIDEO_TOOLS, []],
  ])('%s', async (_, tools, lines) => {
    await shownTab(fake, tools);
    fake.fw.deliver(tools.routingEvent, { action: 'image-crop', files: ['/p/a.png'] });
    await flush();
    expect(fake.logged.map(([, message]) => message)).toEqual(lines);
  });

  it.each([
    ['no payload', null],
    ['no tool id', { files: ['/p/a.png'] }],
    ['an empty tool id', { action: '', files: ['/p/a.png'] }],
    ['no list of files', { action: 'image-crop', files: '/p/a.png' }],
  ])('ignores a request with %s', async (_, payload) => {
    const changed = vi.fn();
    const { router } = await shownTab(fake, PHOTO_TOOLS, changed);
    fake.fw.deliver('transform-media', payload);
    await flush();
    expect(router.view.tool).toBe('image-convert');
    expect(changed).not.toHaveBeenCalled();
    expect(fake.logged).toEqual([]);
  });

  it('takes no request once its tab was left', async () => {
    const { router, session } = await shownTab(fake, PHOTO_TOOLS);
    session.close();
    fake.fw.deliver('transform-media', { action: 'image-convert', files: ['/p/a.png'] });
    fake.fw.deliver('transform-media', { action: 'image-crop', files: ['/p/b.png'] });
    expect(router.view.tool).toBe('image-convert');
    expect(handOvers(fake)).toEqual([]);
    expect(fake.fw.listenerCount('transform-media')).toBe(0);
    expect(fake.fw.listenerCount('feature-ready')).toBe(0);
  });
});
