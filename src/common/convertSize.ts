// File sizes as the user reads them, in decimal units.

/**
 * Rounds to `digits` decimals, an exact half going up. The scaled value is cut to 15
 * significant digits first, so that a half that binary floats store as x.4999... still goes up.
 */
function round(value: number, digits: number): number {
  const scale = 10 ** digits;
  return Math.round(Number((value * scale).toPrecision(15))) / scale;
}

/** "1.3 MB", "2 KB", "1000 bytes": one decimal for GB and MB, whole numbers below. */
export function convertSize(size: number): string {
  if (size > 1_000_000_000) return `${round(size / 1_000_000_000, 1).toFixed(1)} GB`;
  if (size > 1_000_000) return `${round(size / 1_000_000, 1).toFixed(1)} MB`;
  if (size > 1000) return `${round(size / 1000, 0)} KB`;
  return `${round(size, 0)} bytes`;
}
