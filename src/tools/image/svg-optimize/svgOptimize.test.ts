import { describe, expect, it } from 'vitest';
import { optimizeSvg } from './svgOptimize';

const drawing = (attributes: string) =>
  `<?xml version="1.0"?>\n<!-- made by hand -->\n<svg xmlns="http://www.w3.org/2000/svg" ${attributes}>\n  <g>\n    <rect x="0" y="0" width="10" height="10" fill="#ff0000"/>\n  </g>\n</svg>\n`;

describe('the SVG optimizer settings', () => {
  it.each([
    ['width="24" height="24" viewBox="0 0 24 24"', false],
    ['width="24px" height="24px" viewBox="0 0 24 24"', false],
    ['width="24" height="24" viewBox="0 0 48 48"', true],
  ])('a drawing with %s keeps its viewBox: %s', (attributes, kept) => {
    const result = optimizeSvg(drawing(attributes));
    expect(result.includes('viewBox')).toBe(kept);
    expect(result.length).toBeLessThan(drawing(attributes).length);
    expect(result).toContain('fill="red"');
  });

  it('fails on text that is no drawing', () => {
    expect(() => optimizeSvg('\u0089PNG\r\n')).toThrow();
  });
});
