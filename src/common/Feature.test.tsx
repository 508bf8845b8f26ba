import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DRAG_EVENTS } from '../framework';
import { installFakeBridge, type FakeBridge } from '../framework/testing/fakeBridge';
import { Feature } from './Feature';
import { FEATURE_READY_EVENT, FeatureFrame, type FilesHandler } from './featureFrame';

const FLIP_PRESETS = ['image-flip-horizontal', 'image-flip-vertical'];

function frame(onFiles: FilesHandler | undefined, actions?: readonly string[]): FeatureFrame {
  return new FeatureFrame({ name: 'image-flip', actions, handler: () => onFiles });
}

const readyCount = (fw: FakeBridge) =>
  fw.emitted.filter(({ event }) => event === FEATURE_READY_EVENT).length;

describe('FeatureFrame', () => {
  let fw: FakeBridge;
  beforeEach(() => {
    vi.useFakeTimers();
    fw = installFakeBridge('app');
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each([
    ['its own id', 'image-flip'],
    ['a preset id', 'image-flip-vertical'],
  ])(
    'hands routed files arriving under %s to the tool with the automatic-start flag and the event',
    (_, event) => {
      const onFiles = vi.fn();
      frame(onFiles, FLIP_PRESETS);
      fw.deliver(event, { files: ['/a/one.png', '/a/two.png'] });
      expect(onFiles.mock.calls).toEqual([[['/a/one.png', '/a/two.png'], true, event]]);
    },
  );

  it('hands dropped paths over without any flag, so they never start a run', () => {
    const onFiles = vi.fn();
    frame(onFiles);
    fw.deliver(DRAG_EVENTS.enter, { paths: ['/a/one.png'], position: { x: 1, y: 1 } });
    fw.deliver(DRAG_EVENTS.drop, { paths: ['/a/one.png'], position: { x: 1, y: 1 } });
    expect(onFiles.mock.calls).toEqual([[['/a/one.png']]]);
  });

  it.each([
    ['no payload', null],
    ['no list', { files: '/a/one.png' }],
    ['an empty list', { files: [] }],
    ['no path in the list', { files: [7, null, ''] }],
  ])('hands nothing over for %s', (_, payload) => {
    const onFiles = vi.fn();
    frame(onFiles);
    fw.deliver('image-flip', payload);
    expect(onFiles).not.toHaveBeenCalled();
  });

  it('keeps only the paths of a mixed list', () => {
    const onFiles = vi.fn();
    frame(onFiles);
    fw.deliver('image-flip', { files: ['/a/one.png', 3, '/a/two.png'] });
    expect(onFiles).toHaveBeenCalledWith(['/a/one.png', '/a/two.png'], true, 'image-flip');
  });

  it('hears its events without a routine and does nothing with them', () => {
    frame(undefined);
    expect(() => {
      fw.deliver('image-flip', { files: ['/a/one.png'] });
      fw.deliver(DRAG_EVENTS.drop, { paths: ['/a/one.png'] });
    }).not.toThrow();
  });

  it('hands files over once when its id is also among its presets', () => {
    const onFiles = vi.fn();
    frame(onFiles, ['image-flip', ...FLIP_PRESETS, 'image-flip-vertical']);
    fw.deliver('image-flip', { files: ['/a/one.png'] });
    fw.deliver('image-flip-vertical', { files: ['/a/two.png'] });
    expect(onFiles).toHaveBeenCalledTimes(2);
  });

  it('reads the routine at each delivery, so a new one takes over without re-listening', () => {
    const first = vi.fn();
    const second = vi.fn();
    let current = first;
    new FeatureFrame({ name: 'image-flip', handler: () => current });
    current = second;
    fw.deliver('image-flip', { files: ['/a/one.png'] });
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledOnce();
  });

  it('announces feature-ready once, 100 ms after it was mounted', async () => {
    const tool = frame(vi.fn());
    tool.mounted();
    await vi.advanceTimersByTimeAsync(99);
    expect(readyCount(fw)).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(readyCount(fw)).toBe(1);
    tool.mounted();
    await vi.advanceTimersByTimeAsync(1000);
    expect(readyCount(fw)).toBe(1);
    expect(fw.emitted.find(({ event }) => event === FEATURE_READY_EVENT)?.payload).toBeUndefined();
  });

  it('never announces when it goes away within its 100 ms', async () => {
    const tool = frame(vi.fn());
    tool.mounted();
    await vi.advanceTimersByTimeAsync(60);
    tool.dispose();
    await vi.advanceTimersByTimeAsync(1000);
    expect(readyCount(fw)).toBe(0);
  });

  it('hears nothing once gone: the next tool alone takes a drop', async () => {
    const old = vi.fn();
    const next = vi.fn();
    const first = frame(old, FLIP_PRESETS);
    await vi.advanceTimersByTimeAsync(0);
    first.dispose();
    new FeatureFrame({ name: 'image-crop', handler: () => next }).mounted();
    await vi.advanceTimersByTimeAsync(100);

    fw.deliver(DRAG_EVENTS.drop, { paths: ['/a/one.png'] });
    fw.deliver('image-flip', { files: ['/a/two.png'] });
    expect(old).not.toHaveBeenCalled();
    expect(next).toHaveBeenCalledWith(['/a/one.png']);
    expect(readyCount(fw)).toBe(1);
    for (const event of ['image-flip', ...FLIP_PRESETS]) {
      expect(fw.listenerCount(event), event).toBe(0);
    }
    expect(fw.listenerCount(DRAG_EVENTS.drop)).toBe(1);
  });

  it('removes a listener whose registration completes after the frame went away', async () => {
    // Registrations complete a turn after they start; dispose before that turn.
    frame(vi.fn(), FLIP_PRESETS).dispose();
    await vi.advanceTimersByTimeAsync(0);
    for (const event of ['image-flip', ...FLIP_PRESETS, ...Object.values(DRAG_EVENTS)]) {
      expect(fw.listenerCount(event), event).toBe(0);
    }
  });
});

describe('Feature', () => {
  it('lays its content out in a full-size, relatively placed column named after the tool', () => {
    const html = renderToStaticMarkup(
      <Feature name="image-convert">
        <p>panel</p>
      </Feature>,
    );
    expect(html).toBe(
      '<div class="relative flex flex-col w-full h-full" data-tool="image-convert"><p>panel</p></div>',
    );
  });
});
