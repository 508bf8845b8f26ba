import { describe, expect, it } from 'vitest';
import { checkEntities } from './entities';
import { optimizeDrawing } from './optimize';
import { HOSTILE_SVG } from './svgTasks';

const drawing = (attributes: string) =>
  `<?xml version="1.0"?>\n<!-- made by hand -->\n<svg xmlns="http://www.w3.org/2000/svg" ${attributes}>\n  <g>\n    <rect x="0" y="0" width="10" height="10" fill="#ff0000"/>\n  </g>\n</svg>\n`;

/** The 883-byte kind: ten entities, each ten of the one before. */
function laughs(levels = 10): string {
  const lines = ['<!ENTITY lol "lol">'];
  for (let level = 1; level < levels; level++) {
    const before = level === 1 ? 'lol' : `lol${level - 1}`;
    lines.push(`<!ENTITY lol${level} "${`&${before};`.repeat(10)}">`);
  }
  return `<?xml version="1.0"?>\n<!DOCTYPE svg [\n${lines.join('\n')}\n]>\n<svg xmlns="http://www.w3.org/2000/svg"><text>&lol${levels - 1};</text></svg>\n`;
}

describe('the entities of a drawing', () => {
  it.each([
    ['no document type', drawing('width="10"'), true],
    [
      "a drawing program's namespaces",
      `<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "x" [\n<!ENTITY ns_svg "http://www.w3.org/2000/svg">\n<!ENTITY ns_xlink "http://www.w3.org/1999/xlink">\n]>\n<svg xmlns="&ns_svg;" xmlns:xlink="&ns_xlink;"/>`,
      true,
    ],
    ['declared, never used, harmless', laughs(3).replace(/&lol2;/, ''), true],
    ['billion laughs', laughs(), false],
    ['a few levels that stay small', laughs(4), true],
    [
      'an entity that names itself through another',
      '<!DOCTYPE svg [<!ENTITY a "&b;"><!ENTITY b "&a;">]><svg>&a;</svg>',
      false,
    ],
    [
      'parameter entities nested deep',
      `<!DOCTYPE svg [${Array.from({ length: 12 }, (_, i) => `<!ENTITY % p${i} "${i === 0 ? 'x' : `%p${i - 1};`}">`).join('')}]><svg>%p11;</svg>`,
      false,
    ],
    ['predefined entities only', '<svg><text>&lt;&amp;&gt;</text></svg>', true],
  ])('%s: within bounds %s', (_, text, ok) => {
    expect(checkEntities(text).ok).toBe(ok);
  });

  it('catches billion laughs at 883 bytes without expanding it', () => {
    const started = Date.now();
    expect(checkEntities(laughs())).toEqual({ ok: false, reason: 'expansion' });
    expect(Date.now() - started).toBeLessThan(1000);
  });
});

describe('the SVG optimizer', () => {
  it.each([
    'width="24" height="24" viewBox="0 0 24 24"',
    'width="24px" height="24px" viewBox="0 0 24 24"',
    'width="24" height="24" viewBox="0 0 48 48"',
  ])('keeps the viewBox of a drawing with %s, so it still scales', async (attributes) => {
    const result = await optimizeDrawing(drawing(attributes));
    expect(result).toContain('viewBox');
    expect(result.length).toBeLessThan(drawing(attributes).length);
    expect(result).toContain('fill="red"');
  });

  it.each([
    ['text that is no drawing', '\u0089PNG\r\n', { problem: 'damaged' }],
    ['an empty file', '', { problem: 'empty' }],
    ['blank text', ' \n', { problem: 'empty' }],
    ['a drawing built to exhaust memory', laughs(), { shown: HOSTILE_SVG }],
  ])('fails %s', async (_, text, failure) => {
    await expect(optimizeDrawing(text)).rejects.toMatchObject(failure);
  });
});
