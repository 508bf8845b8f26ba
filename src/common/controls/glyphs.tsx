import type { SVGProps } from 'react';

export type GlyphProps = SVGProps<SVGSVGElement>;

/** The line style every glyph shares. */
export const stroke = {
  xmlns: 'http://www.w3.org/2000/svg',
  viewBox: '0 0 24 24',
  fill: 'none',
  stroke: 'currentColor',
  strokeWidth: 2,
  strokeLinecap: 'round',
  strokeLinejoin: 'round',
  'aria-hidden': true,
} as const;

/** Up-down chevrons: the mark of a list that opens. */
export function ChevronsUpDown(props: GlyphProps) {
  return (
    <svg {...stroke} {...props}>
      <path d="m7 15 5 5 5-5" />
      <path d="m7 9 5-5 5 5" />
    </svg>
  );
}

/** Check mark of the chosen option. */
export function CheckMark(props: GlyphProps) {
  return (
    <svg {...stroke} {...props}>
      <path d="M20 6 9 17l-5-5" />
    </svg>
  );
}
