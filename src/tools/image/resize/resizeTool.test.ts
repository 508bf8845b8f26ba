/// <reference types="node" />
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { store } from '../../../common/store';
import { installEngineProgram, type EngineProgram } from '../../../engine/testing/fakeTools';
import { unmeasuredNotices } from '../../kit/pictures';
import { resizeTool } from './resizeTool';

let engine: EngineProgram;
beforeEach(async () => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.stubGlobal('localStorage', { getItem: () => null, setItem: () => undefined });
  engine = installEngineProgram();
  await store.loadStore();
  resizeTool.reset();
});
afterEach(() => engine.cleanup());

/** A picture whose header the reader answers with `width` x `height` as seen. */
function picture(name: string, width?: number, height?: number): string {
  const path = join(engine.home, name);
  writeFileSync(path, 'pixels');
  if (width !== undefined && height !== undefined) {
    engine.pictures.set(path, { ok: true, width, height, orientation: 6, format: 'jpeg' });
  }
  return path;
}

describe('Resize Image and the sizes it reads', () => {
  it('proposes the value from the sizes as seen', async () => {
    // Stored 4000x3000, seen 3000x4000: the long side is its height.
    await resizeTool.handleFiles([
      picture('turned.jpg', 3000, 4000),
      picture('flat.jpg', 800, 600),
    ]);
    resizeTool.setOptions({ resizeMethod: 'max-long-side' });
    resizeTool.setOptions({ resizeMethod: 'max-width' });
    expect(resizeTool.state.get().options.resizeMax).toBe(3000);
    expect(resizeTool.canRun()).toBe(true);
  });

  it('does not run while a picture of unknown size is listed, and says why', async () => {
    await resizeTool.handleFiles([picture('phone.heic'), picture('notes.txt')]);
    const state = resizeTool.state.get();
    expect(state.options.resizeMax).toBe(1);
    expect(resizeTool.canRun()).toBe(false);
    expect(unmeasuredNotices(state.files)).toEqual([
      'phone.heic cannot be resized: its size cannot be read. The file is not a picture in a format that can be read.',
    ]);
    resizeTool.removeItem(join(engine.home, 'phone.heic'));
    await resizeTool.handleFiles([picture('known.jpg', 640, 480)]);
    expect(resizeTool.state.get().options.resizeMax).toBe(640);
    expect(resizeTool.canRun()).toBe(true);
  });
});
