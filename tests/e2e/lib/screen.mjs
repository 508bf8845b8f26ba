// What an X screen shows, and a few facts the window manager publishes through
// window properties (read with xprop).

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

/**
 * An image of the whole screen: `pixel(x, y)` gives [r, g, b]. ImageMagick's import composes
 * windows of every visual (panels and our own windows are 32-bit); a plain read of the root
 * window leaves those black.
 */
export async function grabScreen(env) {
  const { stdout } = await run('import', ['-window', 'root', '-depth', '8', 'rgb:-'], {
    env,
    encoding: 'buffer',
    maxBuffer: 64 * 1024 * 1024,
  });
  const { stdout: size } = await run('xdpyinfo', [], { env });
  const [, width, height] = size.match(/dimensions:\s+(\d+)x(\d+) pixels/).map(Number);
  if (stdout.length !== width * height * 3) {
    throw new Error(`import gave ${stdout.length} bytes for a ${width}x${height} screen`);
  }
  return {
    width,
    height,
    pixel(x, y) {
      const at = (y * width + x) * 3;
      return [stdout[at], stdout[at + 1], stdout[at + 2]];
    },
  };
}

/** Relative luminance of an sRGB colour, 0 (black) to 1 (white). */
export function luminance([r, g, b]) {
  const linear = (c) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

/** The contrast ratio of two colours, 1 to 21. */
export function contrast(a, b) {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

/** A window property as xprop prints it (the text after "NAME(TYPE) = "), or null. */
export async function windowProperty(env, id, name) {
  const { stdout } = await run('xprop', ['-id', String(id), name], { env });
  const match = stdout.match(/^[^=]*= ([\s\S]*)$/);
  return match ? match[1].trim() : null;
}

/** A root window property, as windowProperty gives it. */
export async function rootProperty(env, name) {
  const { stdout } = await run('xprop', ['-root', name], { env });
  const match = stdout.match(/^[^=]*= ([\s\S]*)$/);
  return match ? match[1].trim() : null;
}

/** The X window ids of visible windows whose title is exactly `title`. */
export async function windowsTitled(env, title) {
  try {
    const { stdout } = await run(
      'xdotool',
      ['search', '--onlyvisible', '--name', `^${title.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`],
      { env },
    );
    return stdout.split('\n').filter(Boolean).map(Number);
  } catch (error) {
    // xdotool ends with 1 when it finds nothing.
    if (error.code === 1) return [];
    throw error;
  }
}

/** Where the window is on the screen, without any frame of the window manager's. */
export async function windowGeometry(env, id) {
  const { stdout } = await run('xwininfo', ['-id', String(id)], { env });
  const value = (label) => Number(stdout.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  return {
    x: value('Absolute upper-left X'),
    y: value('Absolute upper-left Y'),
    width: value('Width'),
    height: value('Height'),
  };
}
