// Flip Image: the mirrors, its presets and the converter's arguments.

export interface Mirrors {
  /** Left-right. */
  readonly flipX: boolean;
  /** Top-bottom. */
  readonly flipY: boolean;
}

export const NO_MIRRORS: Mirrors = { flipX: false, flipY: false };

/** A preset sets its mirror (it does not toggle it); the plain tool id sets nothing. */
export function flipPreset(action: string, mirrors: Mirrors): Mirrors {
  if (action === 'image-flip-horizontal') return { ...mirrors, flipX: true };
  if (action === 'image-flip-vertical') return { ...mirrors, flipY: true };
  return mirrors;
}

/** The converter's arguments: the horizontal pair first, then the vertical one. */
export function flipArgs(mirrors: Mirrors, input: string, output: string): string[] {
  return [
    ...(mirrors.flipX ? ['--flip', 'horizontal'] : []),
    ...(mirrors.flipY ? ['--flip', 'vertical'] : []),
    input,
    '--out',
    output,
  ];
}

/** The preview's transform: a mirror is a scale of -1 on its axis. */
export const flipTransform = (mirrors: Mirrors): string =>
  `scale(${mirrors.flipX ? -1 : 1}, ${mirrors.flipY ? -1 : 1})`;
