// Rotate Image: the turn in degrees (clockwise positive, never reduced), its presets and the
// converter's arguments.

const PRESETS: Readonly<Record<string, number>> = {
  'image-rotate-90-cw': 90,
  'image-rotate-90-ccw': -90,
  'image-rotate-180': 180,
};

/** A preset adds its turn; the plain tool id adds nothing. */
export const rotatePreset = (action: string, rotation: number): number =>
  rotation + (PRESETS[action] ?? 0);

export const rotateArgs = (rotation: number, input: string, output: string): string[] => [
  '-r',
  String(Math.trunc(rotation)),
  input,
  '--out',
  output,
];

/** A quarter turn lays the picture on its side: its width and height change places. */
export const liesOnSide = (rotation: number): boolean => Math.abs(rotation % 180) === 90;
