/// <reference types="node" />
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installEngineProgram, type EngineProgram } from '../../../engine/testing/fakeTools';
import { store } from '../../../common/store';
import { svgOptimizeTool } from './svgOptimizeTool';

let engine: EngineProgram;

beforeEach(async () => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.stubGlobal('localStorage', { getItem: () => null, setItem: () => undefined });
  engine = installEngineProgram();
  await store.loadStore();
  svgOptimizeTool.reset();
});
afterEach(() => engine.cleanup());

const DRAWING =
  '<?xml version="1.0"?>\n<!-- by hand -->\n<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">\n  <rect x="0" y="0" width="10" height="10" fill="#ff0000"/>\n</svg>\n';

function file(name: string, content: string): string {
  const path = join(engine.home, name);
  writeFileSync(path, content);
  return path;
}

describe('SVG Optimize', () => {
  it('replaces a drawing in its folder, fails a picture alone, and logs each step', async () => {
    const logo = file('logo.svg', DRAWING);
    file('photo.png', '\u0089PNG\r\n');
    await svgOptimizeTool.handleFiles([logo, join(engine.home, 'photo.png')]);
    svgOptimizeTool.setOptions({ removeOriginal: true });
    await svgOptimizeTool.run();

    const optimized = readFileSync(logo, 'utf8');
    expect(optimized).toMatch(/^<svg/);
    const size = `${Buffer.byteLength(optimized)} bytes`;
    const lines = engine.logged.map(([, message]) => message);
    const temp = lines.find((line) => line.startsWith('Writing optimized SVG to '));
    // The log names no file of the user's, nor the temporary copies named after them.
    expect(temp).toBe('Writing optimized SVG to <file>.svg...');
    expect(lines).toEqual(
      expect.arrayContaining([
        'Optimizing 2 SVGs...',
        'Optimizing <file>.svg...',
        'Removing original file <file>.svg...',
        'Removed original file <file>.svg...',
        `Optimized <file>.svg to ${size}`,
        `Total optimized size: ${size}`,
      ]),
    );
    expect(lines.filter((line) => line.startsWith('Error optimizing svg: '))).toHaveLength(1);
    // The original goes only after its optimized text was written.
    const at = (line: string | undefined) => lines.indexOf(String(line));
    expect(at('Optimizing <file>.svg...')).toBeLessThan(at(temp));
    expect(at(temp)).toBeLessThan(at('Removing original file <file>.svg...'));
    expect(svgOptimizeTool.state.get().outputFiles).toEqual([logo]);
  });

  it('logs a total of nothing when every file fails', async () => {
    const broken = file('broken.svg', 'not a drawing at all <');
    await svgOptimizeTool.handleFiles([broken]);
    await svgOptimizeTool.run();
    expect(engine.logged.map(([, message]) => message)).toContain('Total optimized size: 0 bytes');
    expect(readFileSync(broken, 'utf8')).toBe('not a drawing at all <');
  });
});
