import { describe, expect, it } from 'vitest';
import { iconNames, iconUrl } from './names';

// Every SVG file of the folder, by its path, read as text.
const sources = import.meta.glob<string>('./*.svg', {
  query: '?raw',
  import: 'default',
  eager: true,
});
const files = Object.keys(sources).map((path) => path.slice('./'.length, -'.svg'.length));

describe('icon set', () => {
  it('has exactly one file per name', () => {
    expect([...files].sort()).toEqual([...iconNames].sort());
    expect(new Set(iconNames).size).toBe(iconNames.length);
  });

  it('resolves every name to a loadable URL', () => {
    for (const name of iconNames) expect(iconUrl(name), name).toMatch(new RegExp(`${name}\\.svg`));
  });

  // The files are shown as masks and pictures: they must be self-contained 24 x 24 drawings.
  it.each(files)('%s is a plain 24 x 24 drawing', (name) => {
    const svg = sources[`./${name}.svg`] ?? '';
    expect(svg).toMatch(/^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" [^>]*viewBox="0 0 24 24"/);
    expect(svg.trimEnd()).toMatch(/<\/svg>$/);
    expect(svg).not.toMatch(/<script|<image|href=|on\w+=/i);
  });
});
