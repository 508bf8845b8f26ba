export type Side = 'top' | 'right' | 'bottom' | 'left';
export type Align = 'start' | 'center' | 'end';
export type Placement = Side | `${Side}-start` | `${Side}-end`;

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Size {
  width: number;
  height: number;
}

export interface Position {
  x: number;
  y: number;
  /** The side actually used; it differs from the asked one when that side had no room. */
  side: Side;
}

const opposite: Record<Side, Side> = { top: 'bottom', bottom: 'top', left: 'right', right: 'left' };

export function splitPlacement(placement: Placement): { side: Side; align: Align } {
  const [side, align] = placement.split('-') as [Side, Align | undefined];
  return { side, align: align ?? 'center' };
}

/** Room between the anchor and the viewport edge on one side. */
function room(side: Side, anchor: Box, viewport: Size): number {
  switch (side) {
    case 'top':
      return anchor.y;
    case 'bottom':
      return viewport.height - (anchor.y + anchor.height);
    case 'left':
      return anchor.x;
    case 'right':
      return viewport.width - (anchor.x + anchor.width);
  }
}

function clamp(value: number, low: number, high: number): number {
  return Math.min(Math.max(value, low), Math.max(low, high));
}

function aligned(start: number, length: number, size: number, align: Align): number {
  if (align === 'start') return start;
  if (align === 'end') return start + length - size;
  return start + (length - size) / 2;
}

/**
 * Where a floating box of `size` goes beside `anchor`: on the asked side unless only the
 * opposite side has room for it, aligned along that side, and shifted to stay inside the
 * viewport (keeping `margin` from its edges).
 */
export function placeBeside(
  placement: Placement,
  anchor: Box,
  size: Size,
  viewport: Size,
  margin = 4,
): Position {
  const wanted = splitPlacement(placement);
  const needed = wanted.side === 'top' || wanted.side === 'bottom' ? size.height : size.width;
  let side = wanted.side;
  if (room(side, anchor, viewport) < needed && room(opposite[side], anchor, viewport) >= needed) {
    side = opposite[side];
  }

  let x: number;
  let y: number;
  if (side === 'top' || side === 'bottom') {
    y = side === 'top' ? anchor.y - size.height : anchor.y + anchor.height;
    x = aligned(anchor.x, anchor.width, size.width, wanted.align);
    x = clamp(x, margin, viewport.width - size.width - margin);
  } else {
    x = side === 'left' ? anchor.x - size.width : anchor.x + anchor.width;
    y = aligned(anchor.y, anchor.height, size.height, wanted.align);
    y = clamp(y, margin, viewport.height - size.height - margin);
  }
  return { x, y, side };
}
