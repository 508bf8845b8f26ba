// The crop box: dragging it over the fitted preview, and turning it into image pixels.

export interface Box {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** The displayed picture's edges inside the preview area. */
export interface Edges {
  readonly left: number;
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
}

export type Handle = '' | 'nw' | 'ne' | 'sw' | 'se' | 'n' | 's' | 'w' | 'e';

export const MIN_BOX = 10;
export const START_BOX: Box = { x: 0, y: 0, width: 200, height: 200 };

const clamp = (value: number, low: number, high: number): number =>
  Math.min(Math.max(value, low), high);

/** The box after a drag by (dx, dy) from `start` with `handle` (empty: the box moves). */
export function dragBox(start: Box, handle: Handle, dx: number, dy: number, edges: Edges): Box {
  let { x, y, width, height } = start;
  if (handle === '') {
    x = clamp(start.x + dx, edges.left, edges.right - start.width);
    y = clamp(start.y + dy, edges.top, edges.bottom - start.height);
  }
  if (handle.includes('w')) {
    x = clamp(start.x + dx, edges.left, start.x + start.width - MIN_BOX);
    width = start.width - (x - start.x);
  }
  if (handle.includes('n')) {
    y = clamp(start.y + dy, edges.top, start.y + start.height - MIN_BOX);
    height = start.height - (y - start.y);
  }
  if (handle.includes('e')) width = clamp(start.width + dx, MIN_BOX, edges.right - start.x);
  if (handle.includes('s')) height = clamp(start.height + dy, MIN_BOX, edges.bottom - start.y);
  // Kept inside the picture whatever the handle did.
  x = clamp(x, edges.left, edges.right - width);
  y = clamp(y, edges.top, edges.bottom - height);
  width = clamp(width, MIN_BOX, edges.right - x);
  height = clamp(height, MIN_BOX, edges.bottom - y);
  return { x, y, width, height };
}

/** The box over the whole displayed picture. */
export const wholePicture = (edges: Edges): Box => ({
  x: edges.left,
  y: edges.top,
  width: edges.right - edges.left,
  height: edges.bottom - edges.top,
});

/**
 * The box in the picture's pixels (of the picture as shown: upright), as ImageMagick's
 * geometry "WxH+X+Y", kept inside the picture.
 */
export function cropGeometry(
  box: Box,
  edges: Edges,
  natural: { width: number; height: number },
): string {
  const scaleX = natural.width / (edges.right - edges.left);
  const scaleY = natural.height / (edges.bottom - edges.top);
  const X = Math.round((box.x - edges.left) * scaleX);
  const Y = Math.round((box.y - edges.top) * scaleY);
  const W = Math.round(box.width * scaleX);
  const H = Math.round(box.height * scaleY);
  const x = Math.max(0, Math.min(X, natural.width - W));
  const y = Math.max(0, Math.min(Y, natural.height - H));
  const width = Math.min(W, natural.width - X);
  const height = Math.min(H, natural.height - Y);
  return `${width}x${height}+${x}+${y}`;
}

/**
 * ImageMagick's arguments: the picture turned upright first (the box was drawn on the upright
 * preview), then the cut, then the page geometry dropped so the output is a plain picture.
 */
export const cropArgs = (geometry: string, input: string, output: string): string[] => [
  'convert',
  input,
  '-auto-orient',
  '-crop',
  geometry,
  '+repage',
  output,
];

/**
 * The box drawn over the picture at `from` moved to the same part of it drawn at `to` (the
 * preview shown again, or in a window of another size).
 */
export function moveBox(box: Box, from: Edges, to: Edges): Box {
  const scaleX = (to.right - to.left) / (from.right - from.left);
  const scaleY = (to.bottom - to.top) / (from.bottom - from.top);
  return {
    x: to.left + (box.x - from.left) * scaleX,
    y: to.top + (box.y - from.top) * scaleY,
    width: box.width * scaleX,
    height: box.height * scaleY,
  };
}
